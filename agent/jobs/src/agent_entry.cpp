#include "kelvo/agent/agent_entry.h"

#include "handheld/core/handheld.h"
#include "kelvo/agent/backup_jobs.h"
#include "kelvo/agent/command_table.h"
#include "kelvo/agent/restore_job.h"

namespace kelvo::agent {

std::uint32_t ThreadMessageLoop::Run() {
    std::unique_lock lock(mutex_);
    // The predicate also covers a quit posted before Run was entered, which a bare wait would
    // miss, and wake-ups without cause.
    posted_.wait(lock, [this] { return quit_.has_value(); });
    return *quit_;
}

void ThreadMessageLoop::PostQuit(std::uint32_t exitCode) {
    {
        const std::lock_guard lock(mutex_);
        quit_ = exitCode;
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    posted_.notify_all();
}

void RemoveStaleAgent(handheld::Handheld& handheld) {
    handheld::Processes& processes = handheld.processes();
    const std::uint32_t self = handheld::Processes::CurrentProcessId();
    for (const handheld::ProcessEntry& entry : processes.Snapshot()) {
        if (entry.processId == self || entry.imageName != kAgentImageName) continue;
        if (std::optional<handheld::ProcessHandle> process = processes.Open(entry.processId))
            process->Terminate(0);
        return;
    }
}

void RunCommand(const Command& command, Device& device, StatusKey& key,
                const std::function<void()>& networkSettings) {
    key.Write(command.jobFlag, 0);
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
            if (networkSettings) networkSettings();
            break;
    }
    if (command.job == Job::Restore) key.Write(kOddCount, oddCount);
    key.Write(command.jobFlag, command.finalFlag);
}

std::uint32_t RunAgent(AgentServices& services, std::u16string_view commandLine) {
    std::optional<handheld::NamedMutex> mutex = services.handheld.mutexes().Create(kAgentMutexName);
    if (!mutex) return 0;
    if (mutex->AlreadyExisted()) RemoveStaleAgent(services.handheld);
    // The stores of the emulated handheld are plain in-process libraries:
    // there is no apartment to enter before they are used.

    const Command* command = FindCommand(commandLine);
    if (!command) return services.idle.Run();

    std::unique_ptr<StatusKey> ownKey;
    StatusKey* key = services.statusKey;
    if (!key) {
        ownKey = OpenStatusKey(services.handheld.registry());
        key = ownKey.get();
    }
    Device device{services.handheld.fileSystem(), services.stores, services.pause};
    RunCommand(*command, device, *key, services.networkSettings);
    return 0;
}

}  // namespace kelvo::agent
