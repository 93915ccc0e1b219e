/*
 * Starts a child with posix_spawn, its output and errors going to two files, and leaves it running
 * until Wait or the destructor reaps it. pid_ is the shared state: positive while there is a child
 * to reap, -1 when none started or after Wait, so that no signal goes to a pid the system may have
 * given away. With files instead of pipes the child cannot block on an unread pipe, and ErrSoFar
 * can read while it runs.
 */
#include <fcntl.h>
#include <kelvo/testing/background_program.h>
#include <kelvo/testing/test_files.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <system_error>

namespace kelvo::testing {

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& environment,
                                     const std::vector<std::string>& args,
                                     const std::filesystem::path& folder) {
    // The pid and this counter keep names apart when several objects or test processes share a
    // folder: background-812-1.out, then background-812-2.out.
    static std::atomic<int> made{0};
    const std::string stem =
        "background-" + std::to_string(getpid()) + "-" + std::to_string(++made);
    out_ = folder / (stem + ".out");
    err_ = folder / (stem + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv = SpawnArguments(args);
    std::vector<char*> envp = SpawnArguments(environment);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

BackgroundProgram::~BackgroundProgram() {
    if (pid_ > 0) {
        // SIGKILL cannot be caught or ignored, so the waitpid below does not hang on a stubborn
        // child.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove(out_, ignored);
    std::filesystem::remove(err_, ignored);
}

void BackgroundProgram::Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
}

std::string BackgroundProgram::ErrSoFar() const { return ReadText(err_); }

ProgramRun BackgroundProgram::Wait() {
    ProgramRun run;
    if (pid_ <= 0) return run;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadText(out_);
    run.err = ReadText(err_);
    return run;
}

}  // namespace kelvo::testing
