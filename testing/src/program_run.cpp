/*
 * Spawns a child with its three standard streams on pipes, writes the input, gathers output and
 * errors until both pipes close, then reaps the child. RunProgram and RunProgramIn differ in the
 * environment they hand to RunWithEnvironment, which does the work.
 */
#include <kelvo/testing/program_run.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kelvo::testing {

// posix_spawn takes pointers to non-const char but does not change the strings, hence the cast. An
// empty list gives the ending null alone.
std::vector<char*> SpawnArguments(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

namespace {

// Writes `input` to the child's standard input for as long as the child
// reads it. A child that ends, or closes it, early must not end the test
// with SIGPIPE: the write fails with EPIPE instead, and the child's exit
// code says what happened.
void WriteAsMuchAsRead(int fd, const std::string& input) {
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // A SIGPIPE caused by write goes to the writing thread, so blocking it here leaves it pending
    // instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    std::size_t done = 0;
    bool broken = false;
    while (done < input.size()) {
        const ssize_t written = write(fd, input.data() + done, input.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            broken = errno == EPIPE;
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    // The pending SIGPIPE must be taken before the old mask returns, or it would be delivered
    // then. A caller who had it blocked already keeps it as it is.
    if (broken && !sigismember(&before, SIGPIPE)) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &now) == -1 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

ProgramRun RunWithEnvironment(char** environment, const std::vector<std::string>& args,
                              const std::string& input) {
    ProgramRun run;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // An in[1] left open in the child would keep its own standard input from ever ending.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = -1;
    std::vector<char*> argv = SpawnArguments(args);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here too: with out[1] or err[1] still open in this process, the
    // reads below would not see the end of the output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty()) WriteAsMuchAsRead(in[1], input);
    close(in[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        return run;
    }
    // Both pipes are watched together, so a child that fills one while the other is quiet does not
    // stall.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
            if (count <= 0) {
                close(fds[i].fd);
                // poll skips entries with a negative descriptor.
                fds[i].fd = -1;
                --open;
            } else {
                sinks[i]->append(buffer, static_cast<std::size_t>(count));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& input) {
    return RunWithEnvironment(environ, args, input);
}

ProgramRun RunProgramIn(const std::vector<std::string>& environment,
                        const std::vector<std::string>& args, const std::string& input) {
    std::vector<char*> envp = SpawnArguments(environment);
    return RunWithEnvironment(envp.data(), args, input);
}

}  // namespace kelvo::testing
