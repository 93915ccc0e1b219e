// The agent's program entry, callable in-process: start-up, one command,
// and the status key around it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "handheld/core/mutexes.h"
#include "kelvo/agent/device.h"
#include "kelvo/agent/status_key.h"

namespace handheld {
class Handheld;
}

namespace kelvo::agent {

inline constexpr std::u16string_view kAgentMutexName = u"Tarvik_KelvoAssistant_Agent";
// Held by the agent whose job runs, from before its first status write to
// after its last: whoever creates it while it exists must not start a job.
inline constexpr std::u16string_view kJobMutexName = u"Tarvik_KelvoAssistant_Job";
// An agent that has just written its final flag still holds the job mutex
// for a moment; a new job waits this long for it before it is refused.
inline constexpr int kJobMutexTries = 20;
inline constexpr std::uint32_t kJobMutexPauseMs = 100;

// The thread's message queue of idle mode: Run() returns the parameter of
// the quit message once one arrives.
class MessageLoop {
public:
    virtual ~MessageLoop() = default;
    virtual std::uint32_t Run() = 0;
};

// A queue that only ever receives a quit message from PostQuit.
class ThreadMessageLoop final : public MessageLoop {
public:
    std::uint32_t Run() override;
    void PostQuit(std::uint32_t exitCode);

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::optional<std::uint32_t> quit_;
};

// Removes the operator connections and applies "\Windows\TarvikCPF.cpf"
// on the handheld named by KELVO_HANDHELD_DIR.
base::JobResult ApplyHandheldNetworkSettings();

// Who runs a job, and since when: "AgentProcess" and "JobStarted".
struct JobStamp {
    std::uint32_t processId = 0;
    std::uint32_t startedAt = 0;  // seconds since 1970, UTC
};

// This process, now.
JobStamp StampNow();

struct AgentServices {
    handheld::Handheld& handheld;
    ContactStores& stores;
    MessageLoop& idle;
    // The status key; null opens the handheld's own.
    StatusKey* statusKey = nullptr;
    std::function<void(std::uint32_t)> pause = SleepFor;
    // The "NetWork" job; the handheld's own unless a test gives another.
    std::function<base::JobResult()> networkSettings = ApplyHandheldNetworkSettings;
    std::function<JobStamp()> stamp = StampNow;
};

// Removes an older agent when the mutex shows one, then runs the command.
// A command while another agent's job runs is refused: only its process id
// goes to "RefusedProcess", and nothing of the running job changes.
// Returns the process exit code.
std::uint32_t RunAgent(AgentServices& services, std::u16string_view commandLine);

// The job mutex, when no other agent's job holds it (after the pauses
// above); of two agents that start together exactly one gets it.
std::optional<handheld::NamedMutex> AcquireJobMutex(
    handheld::Handheld& handheld, const std::function<void(std::uint32_t)>& pause);

// The first live process other than this one whose image is exactly
// "Tolvane.exe" and which runs no job (idle mode) is terminated; the walk
// stops there whatever the outcome.
void RemoveStaleAgent(handheld::Handheld& handheld);

// Runs one known command against an open status key.
void RunCommand(const struct Command& command, Device& device, StatusKey& key,
                const JobStamp& stamp, const std::function<base::JobResult()>& networkSettings);

}  // namespace kelvo::agent
