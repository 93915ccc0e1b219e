/*
 * Carries one agent process from its command line to its exit code. A job must first win the job
 * mutex; only then is an older idle agent removed and the status key written, ending with the
 * final flag. A line that names no job waits in the message loop until a quit is posted. Both
 * mutexes are held by locals of RunAgent, so they last until it returns.
 */
#include "kelvo/agent/agent_entry.h"

#include <ctime>

#include "handheld/core/handheld.h"
#include "kelvo/agent/backup_jobs.h"
#include "kelvo/agent/command_table.h"
#include "kelvo/agent/restore_job.h"

namespace kelvo::agent {

std::uint32_t ThreadMessageLoop::Run() {
    std::unique_lock lock(mutex_);
    // The predicate covers a quit posted before Run and wake-ups without one. The code is not
    // cleared, so a second Run returns at once.
    posted_.wait(lock, [this] { return quit_.has_value(); });
    return *quit_;
}

void ThreadMessageLoop::PostQuit(std::uint32_t exitCode) {
    {
        const std::lock_guard lock(mutex_);
        quit_ = exitCode;
    }
    posted_.notify_all();
}

JobStamp StampNow() {
    return {handheld::Processes::CurrentProcessId(),
            static_cast<std::uint32_t>(std::time(nullptr))};
}

namespace {

bool RunsJob(const handheld::ProcessEntry& entry) {
    // Judges another process by the command line it was started with, using the same lookup as
    // RunAgent, so both agree on what counts as idle.
    return FindCommand(entry.commandLine) != nullptr;
}

}  // namespace

std::optional<handheld::NamedMutex> AcquireJobMutex(
    handheld::Handheld& handheld, const std::function<void(std::uint32_t)>& pause) {
    for (int attempt = 1;; ++attempt) {
        std::optional<handheld::NamedMutex> mutex = handheld.mutexes().Create(kJobMutexName);
        if (!mutex) return std::nullopt;
        // Having created the name is what wins; the mutex is never locked.
        if (!mutex->AlreadyExisted()) return mutex;
        // The last attempt gives up before pausing: 20 attempts have 19 pauses between them, so a
        // refusal comes after about 1.9 seconds.
        if (attempt == kJobMutexTries) return std::nullopt;
        mutex.reset();  // holding it while waiting would keep the other's name alive
        if (pause) pause(kJobMutexPauseMs);
    }
}

void RemoveStaleAgent(handheld::Handheld& handheld) {
    handheld::Processes& processes = handheld.processes();
    const std::uint32_t self = handheld::Processes::CurrentProcessId();
    for (const handheld::ProcessEntry& entry : processes.Snapshot()) {
        if (entry.processId == self || entry.imageName != base::kAgentImageName || RunsJob(entry))
            continue;
        if (std::optional<handheld::ProcessHandle> process = processes.Open(entry.processId))
            process->Terminate(0);
        return;
    }
}

void RunCommand(const Command& command, Device& device, StatusKey& key, const JobStamp& stamp,
                const std::function<base::JobResult()>& networkSettings) {
    key.Write(base::kAgentProcess, stamp.processId);
    key.Write(base::kJobStarted, stamp.startedAt);
    // Clears the flag before the job starts, so a final flag left by an earlier job cannot be
    // taken for this one's.
    key.Write(command.jobFlag, base::kFlagNotStarted);
    std::uint32_t oddCount = 0;
    switch (command.job) {
        case Job::BackupDevice:
            BackupDeviceContacts(device, key, true);
            break;
        case Job::BackupSim:
            BackupSimContacts(device, key, true);
            break;
        case Job::BackupAll:
            BackupAllContacts(device, key);
            break;
        case Job::Restore:
            RestoreFromFile(device, key, oddCount);
            break;
        case Job::Network:
            // NoteFailure keeps the first failure, and passing it Done changes nothing, so a
            // successful result needs no separate case.
            device.NoteFailure(networkSettings ? networkSettings()
                                               : base::JobResult::PackageNotStarted);
            break;
    }
    key.Write(base::kJobResult, static_cast<std::uint32_t>(device.result));
    if (command.job == Job::Restore) key.Write(base::kOddCount, oddCount);
    if (command.jobFlag == base::kBackupFlag) key.Write(base::kCutTexts, device.cutTexts);
    // Must stay the last write: a reader that sees the final flag can then rely on the result and
    // counts written above.
    key.Write(command.jobFlag, command.finalFlag);
}

std::uint32_t RunAgent(AgentServices& services, std::u16string_view commandLine) {
    // Kept through idle mode too, which is how a later agent learns from AlreadyExisted that this
    // one is there.
    std::optional<handheld::NamedMutex> mutex = services.handheld.mutexes().Create(kAgentMutexName);
    if (!mutex) return 0;
    const Command* command = FindCommand(commandLine);

    std::unique_ptr<StatusKey> ownKey;
    StatusKey* key = services.statusKey;
    // Opens the key on first use, so an idle agent never touches it. A key given by the caller is
    // used as it is.
    const auto openKey = [&]() -> StatusKey& {
        if (!key) {
            ownKey = OpenStatusKey(services.handheld.registry());
            key = ownKey.get();
        }
        return *key;
    };
    // Another agent's job is never cut short, nor joined: the contacts it
    // is replacing would be lost half-way.
    std::optional<handheld::NamedMutex> jobMutex;
    if (command) {
        jobMutex = AcquireJobMutex(services.handheld, services.pause);
        if (!jobMutex) {
            StatusKey& refused = openKey();
            // Only this value is written, since the other values belong to the running job. The
            // exit code is 0 here as well, so it does not tell a refusal from a finished job.
            refused.Write(base::kRefusedProcess, services.stamp().processId);
            refused.Flush();
            return 0;
        }
    }
    // Comes after the job mutex is won, so a refused agent terminates nothing.
    if (mutex->AlreadyExisted()) RemoveStaleAgent(services.handheld);
    // The stores of the emulated handheld are plain in-process libraries:
    // there is no apartment to enter before they are used.

    if (!command) return services.idle.Run();

    Device device{services.handheld.fileSystem(), services.stores, services.pause};
    RunCommand(*command, device, openKey(), services.stamp(), services.networkSettings);
    return 0;
}

}  // namespace kelvo::agent
