// A program's manual page (roff, man(7) macros) from what its --help is made
// of: the synopsis from the usage lines, the options and every verb with its
// operands and options, the exit status; sections written by hand (FILES,
// ENVIRONMENT, EXAMPLES, SEE ALSO) are added after them. Pure text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kelvo/verbs/help_text.h"

namespace kelvo::verbs {

struct ManualVerb {
    std::string usage;        // "kelvo backup [--device] [--sim] FILE"
    std::string description;  // paragraphs, separated by "\n\n"
    std::vector<HelpEntry> operands = {};
    std::vector<HelpEntry> options = {};
};

struct ManualPage {
    std::string name;                        // "kelvo"
    std::string version;                     // "1.0.7"
    std::string summary;                     // the NAME line's words after "kelvo \-"
    std::vector<std::string> synopsis = {};  // whole usage lines
    std::string description = {};            // paragraphs
    std::vector<HelpEntry> operands = {};    // of the program itself
    std::vector<HelpEntry> options = {};
    std::vector<ManualVerb> verbs = {};
    std::vector<HelpEntry> exitStatus = {};  // "0", "success"
};

// `text` as roff takes it in running text: backslashes and hyphens escaped,
// a line that would begin with a control character made safe.
std::string RoffText(std::string_view text);

std::string FormatManual(const ManualPage& page);

}  // namespace kelvo::verbs
