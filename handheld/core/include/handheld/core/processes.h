// Device processes of the emulated handheld.
//
// A device process is a host process whose image lies inside the handheld's
// fs/ and is an executable for this machine (ELF of this machine's kind).
// It is started with:
//   argv[0]  the image's device path ("\Windows\Tolvane.exe"), UTF-8;
//   argv[1]  the command line, UTF-8, one argument whatever it holds
//            (absent when the command line is empty);
//   KELVO_HANDHELD_DIR  the handheld folder, in its environment;
//   KELVO_HANDHELD_PROGRAMS  the folder of the handheld's own programs
//            (see program_folder.h), in its environment.
// CommandLineFromArgs turns that back into the device command line.
//
// The handheld records the processes it starts (DIR/state.db), so any
// process using the same folder can take a snapshot of the live ones or
// terminate one of them. A host process the handheld did not start is never
// listed, opened or signalled.
//
// Faults read here:
//   "proc.startfail"  Start fails with ERROR_GEN_FAILURE.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace handheld {

class Faults;
class FileSystem;
class ProcessTable;

struct ProcessEntry {
    std::uint32_t processId{};
    std::u16string imageName;  // file name only, as spelled in fs/ ("Tolvane.exe")
    std::u16string imagePath;  // device path ("\Windows\Tolvane.exe")
    std::u16string commandLine;
};

// A handle to one of the handheld's processes. Closing it (destructor) does
// not end the process.
class ProcessHandle {
public:
    ProcessHandle() = default;
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    bool IsOpen() const { return pidfd_ >= 0; }
    std::uint32_t processId() const { return pid_; }

    // STILL_ACTIVE (259) while running. Empty optional when it cannot be
    // learnt. A process ended by Terminate answers the code given there.
    std::optional<std::uint32_t> ExitCode();
    // WAIT_OBJECT_0 once ended, WAIT_TIMEOUT, or WAIT_FAILED. INFINITE waits.
    std::uint32_t Wait(std::uint32_t timeoutMs);
    // Ends the process; ERROR_SUCCESS, or ERROR_ACCESS_DENIED when it has
    // already ended.
    std::uint32_t Terminate(std::uint32_t exitCode);
    void Close();

private:
    friend class Processes;
    std::shared_ptr<ProcessTable> table_;
    int pidfd_ = -1;
    std::uint32_t pid_ = 0;
    std::uint64_t startTime_ = 0;
    bool child_ = false;  // started by this process: it can reap the exit status
    std::optional<std::uint32_t> exitCode_;
};

class Processes {
public:
    // handheldDir is the folder passed to started processes; all must outlive
    // this object (the file system and faults; faults may be null).
    Processes(std::filesystem::path handheldDir, FileSystem& fs, Faults* faults);
    ~Processes();
    Processes(const Processes&) = delete;
    Processes& operator=(const Processes&) = delete;

    // Starts the image at `devicePath` with `commandLine`. ERROR_FILE_NOT_FOUND
    // when absent or refused, ERROR_BAD_EXE_FORMAT when not an executable for
    // this machine, ERROR_ACCESS_DENIED when not executable.
    std::optional<ProcessHandle> Start(std::u16string_view devicePath,
                                       std::u16string_view commandLine,
                                       std::uint32_t* error = nullptr);

    // Starts one of the handheld's own programs that lives outside fs/ (for
    // example the provisioning process), recorded under `imagePath` as a
    // device process. Only for executables this program trusts; the same
    // arguments and environment as Start.
    std::optional<ProcessHandle> StartService(const std::filesystem::path& hostExecutable,
                                              std::u16string_view imagePath,
                                              std::u16string_view commandLine,
                                              std::uint32_t* error = nullptr);

    // The handheld's live processes, in order of starting.
    std::vector<ProcessEntry> Snapshot();

    // Opens one of the handheld's live processes; empty optional (with
    // ERROR_ACCESS_DENIED) for any other process id or an ended process.
    std::optional<ProcessHandle> Open(std::uint32_t processId, std::uint32_t* error = nullptr);

    static std::uint32_t CurrentProcessId();

private:
    std::optional<ProcessHandle> Launch(int imageFd, std::u16string_view imagePath,
                                        std::u16string_view commandLine, std::uint32_t* error);
    // The process table, opened at its first use: a process that starts
    // and looks up no other (the agent, most of the time) never opens it.
    // Null when it cannot be opened.
    const std::shared_ptr<ProcessTable>& Table();
    std::filesystem::path dir_;
    FileSystem& fs_;
    Faults* faults_;
    std::once_flag tableOpened_;
    std::shared_ptr<ProcessTable> table_;
};

// The device command line a process was started with (see above).
std::u16string CommandLineFromArgs(int argc, const char* const* argv);

}  // namespace handheld
