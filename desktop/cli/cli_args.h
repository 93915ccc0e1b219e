// The command line of `kelvo`: global options, the verb and its own words.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvo::cli {

struct CommandLine {
    std::string verb;  // empty with --help alone
    bool help = false;
    std::optional<std::string> socket;  // --socket PATH
    bool device = false;                // --device
    bool sim = false;                   // --sim
    bool yes = false;                   // --yes
    std::vector<std::string> operands;  // what is not an option
};

// None, with `error` set, when the line cannot be read.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string* error);

extern const char* const kUsage;

}  // namespace kelvo::cli
