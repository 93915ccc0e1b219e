// Runs a program to its end as a user would, with what it wrote.
#pragma once

#include <string>
#include <vector>

namespace kelvo::testing {

// The output and exit code of a program run to its end (-1 when it did not
// start, 128 + signal when a signal ended it).
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The arguments as posix_spawn takes them, ending in a null; they point into
// `args`, which must outlive them.
std::vector<char*> SpawnArguments(const std::vector<std::string>& args);

// `argv[0]` is the program's path; `input` goes to its standard input.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& input = {});
// The same with the child's whole environment given, one "NAME=value" each.
ProgramRun RunProgramIn(const std::vector<std::string>& environment,
                        const std::vector<std::string>& argv, const std::string& input = {});

}  // namespace kelvo::testing
