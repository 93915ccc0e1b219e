#include <fcntl.h>
#include <kelvo/link/rapi.h>
#include <kelvo/link/testing/served_handheld.h>
#include <kelvo/testing/test_files.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

extern char** environ;

namespace kelvo::link::testing {

using kelvo::testing::ReadBytes;
using kelvo::testing::RunProgram;
using kelvo::testing::SpawnArguments;

BuiltResources::BuiltResources() {
    resources_[{"EXE", 230}] = ReadBytes(TOLVANE_PATH);
    for (int id = 1728; id <= 1733; ++id)
        resources_[{"CPF", id}] =
            ReadBytes(std::filesystem::path(PACKAGES_DIR) / ("cpf_" + std::to_string(id) + ".cpf"));
}

std::optional<std::span<const std::uint8_t>> BuiltResources::Find(std::string_view type,
                                                                  int id) const {
    const auto found = resources_.find({std::string(type), id});
    if (found == resources_.end()) return std::nullopt;
    // Points into the map's own bytes, so the span is good only while this object lives.
    return std::span<const std::uint8_t>(found->second);
}

ServedHandheld::ServedHandheld(const std::filesystem::path& base, const std::string& name,
                               const std::vector<std::string>& options)
    : dir_(base / name), socket_(base / (name + ".sock")) {
    Make(options);
}

ServedHandheld::ServedHandheld(const std::vector<std::string>& options, std::string_view tag)
    : own_(std::in_place, tag),
      dir_(own_->path() / "handheld"),
      socket_(own_->path() / "handheld.sock") {
    Make(options);
}

void ServedHandheld::Make(const std::vector<std::string>& options) {
    std::vector<std::string> args{HANDHELD_PATH, "new", dir_.string()};
    args.insert(args.end(), options.begin(), options.end());
    made_ = RunProgram(args).exitCode == 0;
}

ServedHandheld::~ServedHandheld() {
    CeRapiUninit();
    Kill();
    // A device process the server started (an agent left running) outlives
    // it; its last writes must not land in the folder as it is removed.
    if (made_) WaitUntilQuiet(std::chrono::seconds(10));
}

bool ServedHandheld::Serve() {
    std::vector<std::string> args{HANDHELD_PATH, "serve", dir_.string(), "--socket",
                                  socket_.string()};
    std::vector<char*> argv = SpawnArguments(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is dropped; the server's error messages still reach the test's log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&server_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    SetDeviceSocketPath(socket_);
    // Generous: a loaded machine may take a while to start the server.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (CeGetDeviceId() != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // The server is left running here; the destructor or Kill ends it.
    return false;
}

void ServedHandheld::Kill() {
    if (server_ <= 0) return;
    kill(server_, SIGKILL);
    // Reaps the child; until then its pid cannot pass to another process.
    waitpid(server_, nullptr, 0);
    server_ = -1;
}

void ServedHandheld::Stop() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // WNOHANG gives 0 while the child still runs. Any other result ends the loop without a Kill,
    // since a reaped pid may already belong to someone else.
    while (waitpid(server_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            Kill();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    server_ = -1;
}

ProgramRun ServedHandheld::Handheld(std::vector<std::string> args) const {
    // The folder goes right after the subcommand: {"contacts", "list"} runs as `contacts DIR
    // list`. `args` must not be empty.
    std::vector<std::string> full{HANDHELD_PATH, args.front(), dir_.string()};
    full.insert(full.end(), args.begin() + 1, args.end());
    return RunProgram(full);
}

std::string ServedHandheld::Contacts() const { return Handheld({"contacts", "list"}).out; }
std::string ServedHandheld::SimEntries() const { return Handheld({"sim", "list"}).out; }

bool ServedHandheld::WaitUntilQuiet(std::chrono::seconds patience) const {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        const ProgramRun ps = Handheld({"ps"});
        // A `ps` that fails also prints nothing useful, so the exit code has to be 0 before empty
        // output counts as quiet.
        if (ps.exitCode == 0 && ps.out.empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string ServedHandheld::Holdings() const {
    static const std::regex item("\"item\": [0-9]+, ");
    // Removes text such as `"item": 12, ` from the contacts only; the SIM list is compared whole.
    return std::regex_replace(Handheld({"contacts", "list", "--json"}).out, item, "") +
           Handheld({"sim", "list", "--json"}).out;
}

std::size_t ServedHandheld::SimEntryCount() const {
    const std::string list = SimEntries();
    // "SIM card ready: N of M places used, ..."
    const std::size_t colon = list.find(": ");
    // For "SIM card ready: 3 of 250 places used" the number starts two characters past the colon
    // and stoul stops at the space, giving 3. Output without a colon counts as 0.
    return colon == std::string::npos ? 0 : std::stoul(list.substr(colon + 2));
}

}  // namespace kelvo::link::testing
