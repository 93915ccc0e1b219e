/*
 * Lays out a help page as plain text. FormatHelp writes usage lines, summary, sections and footer
 * in that order into one string, and WrapText does the line breaking for each of them. The text
 * column is worked out once over the page's side-by-side sections before the first is written, so
 * their texts line up. Widths count bytes, not shown characters.
 */
#include "kelvo/verbs/help_text.h"

#include <algorithm>

namespace kelvo::verbs {
namespace {

constexpr std::size_t kIndent = 2;
constexpr std::size_t kTextBelowIndent = 6;
// A long term may push the text column no further than this; its text then goes on the next line.
constexpr std::size_t kWidestTermColumn = 24;

void AppendWrapped(std::string& out, std::string_view text, std::size_t indent, std::size_t width) {
    // At least 20 characters are kept for text, even if the line then passes a narrow width. The
    // comparison also keeps the unsigned subtraction from wrapping around.
    const std::size_t room = width > indent + 20 ? width - indent : 20;
    for (const std::string& line : WrapText(text, room)) {
        // Blank lines get no indent, so no trailing spaces appear.
        if (!line.empty()) out.append(indent, ' ').append(line);
        out += '\n';
    }
}

void AppendParagraphs(std::string& out, const std::string& text, std::size_t width) {
    if (text.empty()) return;
    out += '\n';
    AppendWrapped(out, text, 0, width);
}

// One column for the texts of a page's side-by-side sections.
std::size_t TextColumn(const std::vector<HelpSection>& sections) {
    std::size_t column = 0;
    for (const HelpSection& section : sections) {
        if (section.textBelowTerm) continue;
        for (const HelpEntry& entry : section.entries)
            column = std::max(column, kIndent + entry.term.size() + 2);
    }
    // "FILE" asks for 2 + 4 + 2 = 8 and "-y, --yes" for 13, so together they give 13; a term of 31
    // characters asks for 35 and is held to 24.
    return std::min(column, kWidestTermColumn);
}

void AppendSection(std::string& out, const HelpSection& section, std::size_t column,
                   std::size_t width) {
    if (section.entries.empty()) return;
    out += '\n';
    out += section.title + ":\n";
    for (const HelpEntry& entry : section.entries) {
        // A term too long for the line (a whole usage line) goes on below its start.
        const std::vector<std::string> termLines = WrapText(entry.term, width - kTextBelowIndent);
        // No newline follows the last line of the term, because its text may still go beside it.
        for (std::size_t k = 0; k < termLines.size(); ++k) {
            if (k > 0) out += '\n';
            out.append(k == 0 ? kIndent : kTextBelowIndent + 2, ' ').append(termLines[k]);
        }
        const std::size_t used = kIndent + entry.term.size();
        if (entry.text.empty()) {
            out += '\n';
            continue;
        }
        const std::size_t indent = section.textBelowTerm ? kTextBelowIndent : column;
        std::vector<std::string> lines =
            WrapText(entry.text, width > indent + 20 ? width - indent : 20);
        std::size_t first = 0;
        // The term must leave two spaces before the column, which also keeps `column - used` from
        // going below zero. At column 24 "FILE" ends at 6 and gets 18 spaces.
        if (!section.textBelowTerm && used + 2 <= column && !lines.empty()) {
            out.append(column - used, ' ').append(lines[0]);
            first = 1;
        }
        out += '\n';
        for (std::size_t i = first; i < lines.size(); ++i)
            out.append(indent, ' ').append(lines[i]) += '\n';
    }
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The end itself is included, so empty text gives one empty line and a final newline gives an
    // empty last line.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t pos = 0;
        while (pos < paragraph.size()) {
            const std::size_t wordEnd = std::min(paragraph.find(' ', pos), paragraph.size());
            const std::string_view word = paragraph.substr(pos, wordEnd - pos);
            // Empty words come from leading or repeated spaces, which are dropped this way.
            if (!word.empty()) {
                // At width 7, "one two" is 3 + 1 + 3 and fits; adding "three" would make 13, so a
                // new line starts. An empty line takes its first word whatever the length.
                if (!line.empty() && line.size() + 1 + word.size() > width) {
                    lines.push_back(std::move(line));
                    // A moved-from string has no promised content, so it is cleared before reuse.
                    line.clear();
                }
                if (!line.empty()) line += ' ';
                line += word;
            }
            pos = wordEnd + 1;
        }
        // Pushed even when empty, which keeps the blank line between paragraphs.
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string FormatHelp(const HelpPage& page, std::size_t width) {
    std::string out;
    for (std::size_t i = 0; i < page.usage.size(); ++i) {
        const std::string head = i == 0 ? "usage: " : "   or: ";
        // Both heads are 7 characters long, and continuation lines are indented by 11, so 69
        // characters are left at width 80.
        const std::vector<std::string> lines = WrapText(page.usage[i], width - head.size() - 4);
        for (std::size_t k = 0; k < lines.size(); ++k)
            out += (k == 0 ? head : std::string(head.size() + 4, ' ')) + lines[k] + '\n';
    }
    AppendParagraphs(out, page.summary, width);
    const std::size_t column = TextColumn(page.sections);
    for (const HelpSection& section : page.sections) AppendSection(out, section, column, width);
    AppendParagraphs(out, page.footer, width);
    return out;
}

}  // namespace kelvo::verbs
