// The layout of a program's and a verb's --help: usage lines, a summary,
// titled lists of terms and their texts, wrapped to a width. Pure text, so
// every help page of both programs keeps one shape (and man pages and
// completions can be made from it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::verbs {

struct HelpEntry {
    std::string term;  // "--socket PATH", "FILE", "kelvo status"
    std::string text;  // one paragraph, wrapped when shown
};

struct HelpSection {
    std::string title;  // "options"
    std::vector<HelpEntry> entries;
    // Every text below its term instead of beside it (for long terms such
    // as whole usage lines).
    bool textBelowTerm = false;
};

struct HelpPage {
    std::vector<std::string> usage;  // whole lines without "usage: "
    std::string summary;             // paragraphs, separated by "\n\n"
    std::vector<HelpSection> sections;
    std::string footer;  // paragraphs, separated by "\n\n"
};

inline constexpr std::size_t kHelpWidth = 80;

// `text` split at spaces into lines of at most `width` characters (a word
// longer than that stands alone on its line). Newlines in `text` are kept.
std::vector<std::string> WrapText(std::string_view text, std::size_t width);

std::string FormatHelp(const HelpPage& page, std::size_t width = kHelpWidth);

}  // namespace kelvo::verbs
