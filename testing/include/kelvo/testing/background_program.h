// A program left running while the test goes on, to be signalled or waited
// for later.
#pragma once

#include <kelvo/testing/program_run.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kelvo::testing {

// Its output goes to two files in `folder`, which go with the object. The
// destructor kills it if it has not been waited for.
class BackgroundProgram {
public:
    BackgroundProgram(const std::vector<std::string>& environment,
                      const std::vector<std::string>& argv, const std::filesystem::path& folder);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool started() const { return pid_ > 0; }
    void Signal(int signal) const;
    // What it has written to standard error so far.
    std::string ErrSoFar() const;
    // Until it ends: its exit code (128 + the signal that ended it) and output.
    ProgramRun Wait();

private:
    pid_t pid_ = -1;
    std::filesystem::path out_;
    std::filesystem::path err_;
};

}  // namespace kelvo::testing
