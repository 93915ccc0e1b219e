#include "handheld/core/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "handheld/core/faults.h"
#include "handheld/core/filesystem.h"
#include "handheld/core/handheld.h"
#include "handheld/core/program_folder.h"
#include "handheld/core/text.h"
#include "handheld/core/win32.h"
#include "kelvo/base/unique_fd.h"
#include "process_table.h"

// Launch copies this block for the child, leaving out the two variables it sets itself.
extern char** environ;

namespace handheld {

using kelvo::base::UniqueFd;

namespace {

// Called through syscall() with no flags; a negative result means no descriptor, which Launch and
// Open both check for.
int PidfdOpen(std::uint32_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
}

// Signals through the descriptor, so the kill cannot reach a later process that was given the same
// number.
int PidfdKill(int pidfd) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0));
}

// The first bytes of an ELF header that say which machine it runs on.
struct ElfKind {
    std::array<unsigned char, 4> magic{};
    unsigned char elfClass{};
    unsigned char data{};
    std::uint16_t machine{};
};

// Reads exactly 20 bytes because the machine field sits at offset 18 and is 2 bytes long; a
// shorter file is no image. pread leaves the file offset alone, so the caller can still execute
// the same descriptor. The machine number is copied in host byte order, which is enough because
// RunsOnThisMachine also compares the byte-order field.
std::optional<ElfKind> ReadElfKind(int fd) {
    std::array<unsigned char, 20> header{};
    if (pread(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
        return std::nullopt;
    ElfKind kind;
    std::memcpy(kind.magic.data(), header.data(), 4);
    if (kind.magic != std::array<unsigned char, 4>{0x7F, 'E', 'L', 'F'}) return std::nullopt;
    kind.elfClass = header[4];
    kind.data = header[5];
    std::memcpy(&kind.machine, header.data() + 18, 2);
    return kind;
}

// Compares the image with the running program itself, so no list of machine types is needed. The
// program's own header is read once and kept; if that read fails, self stays empty and no image is
// accepted.
bool RunsOnThisMachine(int fd) {
    static const std::optional<ElfKind> self = [] {
        UniqueFd exe(open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
        return exe.valid() ? ReadElfKind(exe.get()) : std::nullopt;
    }();
    const auto kind = ReadElfKind(fd);
    return self && kind && kind->elfClass == self->elfClass && kind->data == self->data &&
           kind->machine == self->machine;
}

// For \Windows\app.exe this gives app.exe; a path without a backslash comes back whole.
std::u16string FileNameOf(std::u16string_view devicePath) {
    const auto slash = devicePath.rfind(u'\\');
    return std::u16string(slash == std::u16string_view::npos ? devicePath
                                                             : devicePath.substr(slash + 1));
}

// Children whose handle was closed before they ended: reaped later so they
// do not stay zombies, and their exit code recorded for other processes.
struct Orphan {
    std::uint32_t pid;
    std::uint64_t startTime;
    // Shared ownership keeps the table usable for recording the code even after the Processes
    // object and its handles are gone.
    std::shared_ptr<ProcessTable> table;
};
// Must be held for any access to OrphanList, since handles may close on one thread while another
// launches.
std::mutex& OrphanMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<Orphan>& OrphanList() {
    static std::vector<Orphan> list;
    return list;
}

// Turns a reaped child's status into one number. A normal exit gives its own status; a killed
// child gives the code stored by Terminate, or else 128 plus the signal, so SIGSEGV (11) becomes
// 139.
std::uint32_t CodeFromStatus(const siginfo_t& info, ProcessTable& table, std::uint32_t pid,
                             std::uint64_t startTime) {
    if (info.si_code == CLD_EXITED) return static_cast<std::uint32_t>(info.si_status);
    // Killed: by Terminate (which recorded the code it was asked for) or by
    // something else.
    if (auto code = table.TerminateCode(pid, startTime)) return *code;
    return 128u + static_cast<std::uint32_t>(info.si_status);
}

// Polls each orphan without blocking. One that has ended gets its code stored in the table and
// leaves the list.
void ReapOrphans() {
    std::lock_guard lock(OrphanMutex());
    auto& list = OrphanList();
    for (auto it = list.begin(); it != list.end();) {
        siginfo_t info{};
        const int rc = waitid(P_PID, static_cast<id_t>(it->pid), &info, WEXITED | WNOHANG);
        // With WNOHANG, waitid also returns 0 when nothing has ended yet; si_pid staying 0 is what
        // tells the two cases apart.
        if (rc == 0 && info.si_pid == 0) {
            ++it;  // still running
            continue;
        }
        // When waitid fails there is no status to record, and the entry is dropped so it is not
        // retried on later sweeps.
        if (rc == 0)
            it->table->SetExitCode(it->pid, it->startTime,
                                   CodeFromStatus(info, *it->table, it->pid, it->startTime));
        it = list.erase(it);
    }
}

}  // namespace

// The source is left with pidfd -1, which makes its Close do nothing; otherwise both objects would
// close the same descriptor.
ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : table_(std::move(other.table_)),
      pidfd_(std::exchange(other.pidfd_, -1)),
      pid_(other.pid_),
      startTime_(other.startTime_),
      child_(other.child_),
      exitCode_(other.exitCode_) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    if (this != &other) {
        // The process held so far must be released first, or its descriptor would leak and a
        // running child would never reach the orphan list.
        Close();
        table_ = std::move(other.table_);
        pidfd_ = std::exchange(other.pidfd_, -1);
        pid_ = other.pid_;
        startTime_ = other.startTime_;
        child_ = other.child_;
        exitCode_ = other.exitCode_;
    }
    return *this;
}

ProcessHandle::~ProcessHandle() { Close(); }

// Does not end the process. Calling it again is harmless, as pidfd_ is -1 after the first time.
void ProcessHandle::Close() {
    if (pidfd_ < 0) return;
    // ExitCode reaps the child if it has already ended, so just the ones still running are left to
    // ReapOrphans. This must come before the descriptor and table are let go, since ExitCode uses
    // both.
    if (child_ && !exitCode_ && ExitCode() == STILL_ACTIVE) {
        std::lock_guard lock(OrphanMutex());
        OrphanList().push_back(Orphan{pid_, startTime_, table_});
    }
    ::close(pidfd_);
    pidfd_ = -1;
    table_.reset();
}

// Gives the cached code, STILL_ACTIVE while the process runs, or empty when the handle is closed
// or the code is not known. An empty answer is not cached, so a later call can still find a code
// that the parent records in the meantime.
std::optional<std::uint32_t> ProcessHandle::ExitCode() {
    if (exitCode_) return exitCode_;
    if (pidfd_ < 0) return std::nullopt;
    if (child_) {
        siginfo_t info{};
        // Reaping consumes the status, so it is cached and written to the table at once; no later
        // wait could fetch it again.
        const int rc = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG);
        if (rc == 0 && info.si_pid == 0) return STILL_ACTIVE;
        if (rc == 0) {
            exitCode_ = CodeFromStatus(info, *table_, pid_, startTime_);
            table_->SetExitCode(pid_, startTime_, *exitCode_);
            return exitCode_;
        }
        child_ = false;  // reaped elsewhere: learn it like any other process
    }
    // A pidfd becomes readable when its process ends; the zero timeout makes this a check, not a
    // wait.
    pollfd fd{pidfd_, POLLIN, 0};
    const int ready = poll(&fd, 1, 0);
    if (ready == 0) return STILL_ACTIVE;
    if (ready < 0) return std::nullopt;
    // Ended. Its parent records the code when it reaps it; a terminated
    // process answers the code it was terminated with.
    if (auto code = table_->ExitCode(pid_, startTime_)) return exitCode_ = code;
    if (auto code = table_->TerminateCode(pid_, startTime_)) return exitCode_ = code;
    return std::nullopt;
}

// Waits on the pidfd, so it works for children and for processes started by others alike.
std::uint32_t ProcessHandle::Wait(std::uint32_t timeoutMs) {
    if (pidfd_ < 0) return WAIT_FAILED;
    if (exitCode_) return WAIT_OBJECT_0;
    // poll takes a signed int and reads -1 as no limit. Larger finite timeouts are capped:
    // 3000000000 ms becomes 2147483647 ms, where a plain cast would turn negative and wait
    // forever.
    const int timeout =
        timeoutMs == INFINITE ? -1 : static_cast<int>(std::min<std::uint32_t>(timeoutMs, INT_MAX));
    pollfd fd{pidfd_, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&fd, 1, timeout);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return WAIT_FAILED;
    if (ready == 0) return WAIT_TIMEOUT;
    if (child_) ExitCode();  // reap now, so it does not linger as a zombie
    return WAIT_OBJECT_0;
}

// Returns once the signal is sent; a caller that needs the process gone follows it with Wait. A
// process that has already ended answers ERROR_ACCESS_DENIED.
std::uint32_t ProcessHandle::Terminate(std::uint32_t exitCode) {
    if (pidfd_ < 0) return ERROR_INVALID_HANDLE;
    if (exitCode_ || !IsAlive(pid_, startTime_)) return ERROR_ACCESS_DENIED;
    // Stored before the kill, because a parent may reap the process right after the signal and
    // CodeFromStatus looks for the code then. If the signal fails, the code is taken back, so a
    // later death by other means is not reported with it.
    table_->SetTerminateCode(pid_, startTime_, exitCode);
    if (PidfdKill(pidfd_) != 0) {
        table_->SetTerminateCode(pid_, startTime_, std::nullopt);
        return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

Processes::Processes(std::filesystem::path handheldDir, FileSystem& fs, Faults* faults)
    : dir_(std::move(handheldDir)), fs_(fs), faults_(faults) {}

const std::shared_ptr<ProcessTable>& Processes::Table() {
    std::call_once(tableOpened_, [this] {
        if (auto state = StateDb::Open(dir_ / "state.db", false))
            table_ = std::make_shared<ProcessTable>(std::move(state));
    });
    return table_;
}

Processes::~Processes() = default;

std::uint32_t Processes::CurrentProcessId() { return static_cast<std::uint32_t>(getpid()); }

std::optional<ProcessHandle> Processes::Start(std::u16string_view devicePath,
                                              std::u16string_view commandLine,
                                              std::uint32_t* error) {
    std::uint32_t ignored = 0;
    std::uint32_t& err = error != nullptr ? *error : ignored;
    auto image = fs_.OpenRead(devicePath, &err);
    if (!image) {
        // Callers see two reasons for an image that will not open: a sharing violation, or not
        // found for everything else.
        if (err != ERROR_SHARING_VIOLATION) err = ERROR_FILE_NOT_FOUND;
        return std::nullopt;
    }
    // The record and argv[0] get the canonical spelling where there is one, otherwise the path as
    // it was given.
    const auto canonical = fs_.CanonicalPath(devicePath);
    return Launch(image->fd_, canonical ? *canonical : std::u16string(devicePath), commandLine,
                  &err);
}

// Runs an executable named by its host path; imagePath is just what the child sees as argv[0] and
// what the table records.
std::optional<ProcessHandle> Processes::StartService(const std::filesystem::path& hostExecutable,
                                                     std::u16string_view imagePath,
                                                     std::u16string_view commandLine,
                                                     std::uint32_t* error) {
    std::uint32_t ignored = 0;
    std::uint32_t& err = error != nullptr ? *error : ignored;
    UniqueFd fd(open(hostExecutable.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        err = ERROR_FILE_NOT_FOUND;
        return std::nullopt;
    }
    return Launch(fd.get(), imagePath, commandLine, &err);
}

std::optional<ProcessHandle> Processes::Launch(int imageFd, std::u16string_view imagePath,
                                               std::u16string_view commandLine,
                                               std::uint32_t* error) {
    std::uint32_t& err = *error;
    ReapOrphans();
    const std::shared_ptr<ProcessTable>& table = Table();
    if (!table) {
        err = ERROR_GEN_FAILURE;
        return std::nullopt;
    }
    if (faults_ != nullptr && faults_->Consume("proc.startfail")) {
        err = ERROR_GEN_FAILURE;
        return std::nullopt;
    }
    struct stat st {};
    if (fstat(imageFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        err = ERROR_FILE_NOT_FOUND;
        return std::nullopt;
    }
    if (!RunsOnThisMachine(imageFd)) {
        err = ERROR_BAD_EXE_FORMAT;
        return std::nullopt;
    }
    // Files copied onto the handheld carry no execute bit; the handheld runs
    // any image of the right format.
    if ((st.st_mode & S_IXUSR) == 0 && fchmod(imageFd, st.st_mode | S_IXUSR) != 0) {
        err = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }

    const std::string argv0 = ToUtf8(imagePath);
    const std::string argv1 = ToUtf8(commandLine);
    std::vector<char*> argv{const_cast<char*>(argv0.c_str())};
    if (!argv1.empty()) argv.push_back(const_cast<char*>(argv1.c_str()));
    argv.push_back(nullptr);
    const std::string dirVariable = std::string(kHandheldDirEnv) + "=" + dir_.string();
    const std::string dirPrefix = std::string(kHandheldDirEnv) + "=";
    const std::string programsVariable =
        std::string(kProgramFolderEnv) + "=" + HandheldProgramFolder().string();
    const std::string programsPrefix = std::string(kProgramFolderEnv) + "=";
    std::vector<char*> envp;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        if (std::strncmp(*e, dirPrefix.c_str(), dirPrefix.size()) != 0 &&
            std::strncmp(*e, programsPrefix.c_str(), programsPrefix.size()) != 0)
            envp.push_back(*e);
    }
    envp.push_back(const_cast<char*>(dirVariable.c_str()));
    envp.push_back(const_cast<char*>(programsVariable.c_str()));
    envp.push_back(nullptr);

    // Spawned, not forked: the child shares the server's memory until it
    // runs the image, where a fork copied its page tables. It starts with no
    // signal blocked and SIGPIPE at its default, whatever the server does
    // with them; the image is run through its open descriptor, so the file
    // started is the one checked above.
    const std::string imageLink = "/proc/self/fd/" + std::to_string(imageFd);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        err = ERROR_OUTOFMEMORY;
        return std::nullopt;
    }
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, imageLink.c_str(), nullptr, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        err = spawned == ETXTBSY                       ? ERROR_SHARING_VIOLATION
              : spawned == ENOEXEC                     ? ERROR_BAD_EXE_FORMAT
              : spawned == ENOMEM || spawned == EAGAIN ? ERROR_OUTOFMEMORY
                                                       : ERROR_ACCESS_DENIED;
        return std::nullopt;
    }

    const auto upid = static_cast<std::uint32_t>(pid);
    ProcessHandle handle;
    handle.table_ = table;
    handle.pid_ = upid;
    handle.child_ = true;
    handle.pidfd_ = PidfdOpen(upid);
    const auto stat = ReadHostProcessStat(upid);  // a zombie still has one: not reaped yet
    if (handle.pidfd_ < 0 || !stat) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        handle.pidfd_ = -1;
        err = ERROR_GEN_FAILURE;
        return std::nullopt;
    }
    handle.startTime_ = stat->startTime;
    table->Insert(ProcessRow{0, upid, stat->startTime, FileNameOf(imagePath),
                             std::u16string(imagePath), std::u16string(commandLine)});
    table->Prune(500);
    err = ERROR_SUCCESS;
    return handle;
}

std::vector<ProcessEntry> Processes::Snapshot() {
    ReapOrphans();
    std::vector<ProcessEntry> live;
    const std::shared_ptr<ProcessTable>& table = Table();
    if (!table) return live;
    for (const auto& row : table->Running()) {
        if (IsAlive(row.pid, row.startTime)) {
            live.push_back(ProcessEntry{row.pid, row.imageName, row.imagePath, row.commandLine});
        }
    }
    return live;
}

std::optional<ProcessHandle> Processes::Open(std::uint32_t processId, std::uint32_t* error) {
    std::uint32_t ignored = 0;
    std::uint32_t& err = error != nullptr ? *error : ignored;
    err = ERROR_ACCESS_DENIED;
    const std::shared_ptr<ProcessTable>& table = Table();
    if (!table) return std::nullopt;
    const auto row = table->FindRunning(processId);
    if (!row) return std::nullopt;
    UniqueFd pidfd(PidfdOpen(processId));
    if (!pidfd.valid()) return std::nullopt;
    // The pidfd pins the process, so this check cannot be fooled by a new
    // process that got the same number.
    const auto stat = ReadHostProcessStat(processId);
    if (!stat || stat->startTime != row->startTime || stat->state == 'Z' || stat->state == 'X') {
        return std::nullopt;
    }
    ProcessHandle handle;
    handle.table_ = table;
    handle.pid_ = processId;
    handle.startTime_ = row->startTime;
    handle.child_ = stat->parent == CurrentProcessId();
    handle.pidfd_ = pidfd.Release();
    err = ERROR_SUCCESS;
    return handle;
}

// Counterpart of the argument layout in Launch: argv[1] holds the complete command line, and a
// missing one gives an empty string.
std::u16string CommandLineFromArgs(int argc, const char* const* argv) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return {};
    return ToUtf16(argv[1]);
}

}  // namespace handheld
