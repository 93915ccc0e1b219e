/*
 * Runs programs as child processes, collecting their output and exit code, and uses that to drive
 * a simulated handheld kept in a folder. The constructor creates the folder, Serve starts a server
 * process for it on a socket and points this process's link there, and Kill ends the server but
 * leaves the folder, so the same handheld can be served again. Queries and changes run the
 * handheld program on the folder rather than through the link. Built files are also loaded into
 * memory as resources, looked up by type and number.
 */
#include "served_handheld.h"

#include <fcntl.h>
#include <kelvo/link/rapi.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

extern char** environ;

namespace kelvo::e2e {
namespace {

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    const std::string text = FileText(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The pointers borrow the strings in args, which must outlive the result and stay unchanged. The
// closing null is the end mark that posix_spawn expects, for arguments and environment alike.
std::vector<char*> Argv(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

// Any failure gives an empty string, so a caller cannot tell a missing file from an empty one. A
// file that shrinks after its size was taken also gives an empty string, because the short read
// sets the stream's fail state.
std::string FileText(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return in ? text : std::string();
}

namespace {

// Blocks until the child has closed both output streams and ended. The program in args[0] must be
// a path, since posix_spawn does not search PATH.
ProgramRun RunWithEnvironment(char** environment, const std::vector<std::string>& args,
                              const std::string& input) {
    ProgramRun run;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies onto 0, 1 and 2 must come before the closes, which remove the originals. Closing
    // in[1] in the child matters too: holding the write end of its own input, it would never see
    // that input end.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = -1;
    std::vector<char*> argv = Argv(args);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends. If it kept out[1] or err[1] open, the reads below
    // would never report the end of the stream.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty()) {
        const ssize_t ignored = write(in[1], input.data(), input.size());
        (void)ignored;
    }
    // This is what ends the child's standard input; with empty input the child sees the end at
    // once.
    close(in[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        return run;
    }
    // Both streams are watched together, so a child that fills one pipe is not stuck while the
    // parent waits on the other.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // Any event counts, since a closed pipe may show up as POLLHUP without POLLIN; the
            // read then returns 0. A finished stream has fd -1, which poll ignores.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
            if (count <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                sinks[i]->append(buffer, static_cast<std::size_t>(count));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal is reported the way a shell does it: SIGKILL, number 9, gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& input) {
    return RunWithEnvironment(environ, args, input);
}

// The strings have the form NAME=value and replace the whole environment; nothing is inherited
// from the test.
ProgramRun RunProgramIn(const std::vector<std::string>& environment,
                        const std::vector<std::string>& args, const std::string& input) {
    std::vector<char*> envp = Argv(environment);
    return RunWithEnvironment(envp.data(), args, input);
}

// A file that cannot be read is still entered, with no bytes, so Find returns an empty span for it
// rather than nullopt.
BuiltResources::BuiltResources() {
    resources_[{"EXE", 230}] = FileBytes(TOLVANE_PATH);
    for (int id = 1728; id <= 1733; ++id)
        resources_[{"CPF", id}] =
            FileBytes(std::filesystem::path(PACKAGES_DIR) / ("cpf_" + std::to_string(id) + ".cpf"));
}

// The span points into this object's own storage and is valid only as long as the object lives.
std::optional<std::span<const std::uint8_t>> BuiltResources::Find(std::string_view type,
                                                                  int id) const {
    const auto found = resources_.find({std::string(type), id});
    if (found == resources_.end()) return std::nullopt;
    return std::span<const std::uint8_t>(found->second);
}

// Creates the handheld without serving it; made_ records whether that worked. With the name hh,
// the folder is base/hh and the socket base/hh.sock.
ServedHandheld::ServedHandheld(const std::filesystem::path& base, const std::string& name,
                               const std::vector<std::string>& options)
    : dir_(base / name), socket_(base / (name + ".sock")) {
    std::vector<std::string> args{HANDHELD_PATH, "new", dir_.string()};
    args.insert(args.end(), options.begin(), options.end());
    made_ = RunProgram(args).exitCode == 0;
}

ServedHandheld::~ServedHandheld() {
    // The link is closed while its server can still be there, before Kill takes it away.
    link::CeRapiUninit();
    Kill();
}

// Call it only when no server of this object is running, because server_ is overwritten. It
// returns once the device answers, or false after 30 seconds.
bool ServedHandheld::Serve() {
    std::vector<std::string> args{HANDHELD_PATH, "serve", dir_.string(), "--socket",
                                  socket_.string()};
    std::vector<char*> argv = Argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&server_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    // The path must be set before the loop, whose device query goes over this link.
    link::SetDeviceSocketPath(socket_);
    // Generous: a loaded machine may take a while to start the server.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (link::CeGetDeviceId() != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

void ServedHandheld::Kill() {
    if (server_ <= 0) return;
    // SIGKILL gives the server no chance to tidy up. The wait makes sure it is gone on return, and
    // -1 turns a second call into a no-op.
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    server_ = -1;
}

ProgramRun ServedHandheld::Handheld(std::vector<std::string> args) const {
    // The folder goes right after the command: {"contacts", "clear"} runs as contacts, folder,
    // clear. args must hold at least the command.
    std::vector<std::string> full{HANDHELD_PATH, args.front(), dir_.string()};
    full.insert(full.end(), args.begin() + 1, args.end());
    return RunProgram(full);
}

std::string ServedHandheld::Contacts() const { return Handheld({"contacts", "list"}).out; }
std::string ServedHandheld::SimEntries() const { return Handheld({"sim", "list"}).out; }

// Item numbers are cut from the contacts, so the same contacts compare equal even when they are
// stored again under other numbers.
std::string ServedHandheld::Holdings() const {
    static const std::regex item("\"item\": [0-9]+, ");
    return std::regex_replace(Handheld({"contacts", "list", "--json"}).out, item, "") +
           Handheld({"sim", "list", "--json"}).out;
}

std::size_t ServedHandheld::SimEntryCount() const {
    const std::string list = SimEntries();
    // "SIM card ready: N of M places used, ..."
    const std::size_t colon = list.find(": ");
    // For "SIM card ready: 40 of 250 places used" the number is read from after the colon and
    // stops at the space, giving 40. Without a colon and space the count is 0; text there that is
    // not a number makes stoul throw.
    return colon == std::string::npos ? 0 : std::stoul(list.substr(colon + 2));
}

}  // namespace kelvo::e2e
