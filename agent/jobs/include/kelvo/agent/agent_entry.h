// The agent's program entry, callable in-process: start-up, one command,
// and the status key around it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "kelvo/agent/device.h"
#include "kelvo/agent/status_key.h"

namespace handheld {
class Handheld;
}

namespace kelvo::agent {

inline constexpr std::u16string_view kAgentMutexName = u"Tarvik_KelvoAssistant_Agent";
inline constexpr std::u16string_view kAgentImageName = u"Tolvane.exe";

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
void ApplyHandheldNetworkSettings();

struct AgentServices {
    handheld::Handheld& handheld;
    ContactStores& stores;
    MessageLoop& idle;
    // The status key; null opens the handheld's own.
    StatusKey* statusKey = nullptr;
    std::function<void(std::uint32_t)> pause = SleepFor;
    // The "NetWork" job; the handheld's own unless a test gives another.
    std::function<void()> networkSettings = ApplyHandheldNetworkSettings;
};

// Removes an older agent when the mutex shows one, then runs the command.
// Returns the process exit code.
std::uint32_t RunAgent(AgentServices& services, std::u16string_view commandLine);

// The first live process other than this one whose image is exactly
// "Tolvane.exe" is terminated; the walk stops there whatever the outcome.
void RemoveStaleAgent(handheld::Handheld& handheld);

// Runs one known command against an open status key.
void RunCommand(const struct Command& command, Device& device, StatusKey& key,
                const std::function<void()>& networkSettings);

}  // namespace kelvo::agent
