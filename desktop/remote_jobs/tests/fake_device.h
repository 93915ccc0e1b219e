// A scripted handheld for the jobs' step-by-step tests: files and the
// status key in memory, and an agent whose status writes follow a script,
// one step per poll pause. Every call is logged, so tests can check the
// order of the exchange.
#pragma once

#include <kelvo/base/agent_exchange.h>
#include <kelvo/jobs/device_link.h>

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::jobs::testing {

// Writes of one agent step: value name → value.
using AgentStep = std::map<std::u16string, std::uint32_t>;

class FakeDevice final : public IDeviceLink {
public:
    // Switches.
    bool connects = true;
    bool agentDeploys = true;
    bool processStarts = true;
    int processStartFailures = 0;  // CreateProcess fails this many times first
    bool keyCreates = true;
    bool connectionLost = false;
    int createFailures = 0;               // CreateFile fails this many times first
    int readFailsAtCall = -1;             // ReadFile number (from 0) that fails
    int writeFailsAtCall = -1;            // WriteFile number (from 0) that fails
    std::set<std::u16string> unreadable;  // status values whose reads fail
    bool statusKeyExists = true;          // for OpenKey
    // The started agent names itself in "AgentProcess" as it accepts the
    // job, or in "RefusedProcess" as it refuses it.
    bool agentAccepts = true;
    std::uint32_t agentProcessId = 900;
    // Live agents on the handheld (FindProcesses of "Tolvane.exe").
    std::vector<link::CeProcess> agents;
    bool processListFails = false;
    // What AgentAlive says of the started agent; none: it cannot be told.
    std::optional<bool> agentAlive;
    bool bufferAvailable = true;  // AllocateTransferBuffer has memory to give
    // The claim an earlier job of a hold left (ClaimKept).
    KeptClaim kept = KeptClaim::None;

    // State.
    std::map<std::u16string, std::vector<std::uint8_t>> files;
    std::map<std::u16string, std::uint32_t> status;
    std::vector<AgentStep> agentScript;  // run after CreateProcess, one step per Sleep
    std::map<std::u16string, std::vector<AgentStep>>
        scriptFor;                                 // by command word, before agentScript
    std::function<void(int sleepNumber)> onSleep;  // after the agent's step of that pause
    std::function<void(int readNumber)> onRead;    // before that ReadFile
    std::function<void(int writeNumber)> onWrite;  // after that WriteFile

    // What happened.
    std::vector<std::string> log;
    std::vector<std::u16string> commands;
    const std::atomic<bool>* cancelSeenByDeployment = nullptr;
    int createFileCalls = 0;
    int sleeps = 0;
    std::vector<std::chrono::milliseconds> pauses;  // of every Sleep, in order
    // What every AwaitChange watched: value name and the reading it had.
    std::vector<std::pair<std::u16string, std::uint32_t>> awaited;
    int openHandles = 0;
    int openKeys = 0;

    bool ConnectDevice() override {
        log.push_back("connect");
        return connects;
    }
    KeptClaim ClaimKept() override { return kept; }
    bool EnsureAgent(const std::atomic<bool>* cancel) override {
        log.push_back("agent");
        cancelSeenByDeployment = cancel;
        if (cancel != nullptr && cancel->load()) return false;
        return agentDeploys;
    }
    std::unique_ptr<std::uint8_t[]> AllocateTransferBuffer() override {
        return bufferAvailable ? IDeviceLink::AllocateTransferBuffer() : nullptr;
    }
    CeHandle CreateFile(std::u16string_view path, std::uint32_t access,
                        std::uint32_t disposition) override;
    bool ReadFile(CeHandle file, void* buffer, std::uint32_t toRead, std::uint32_t* read) override;
    bool WriteFile(CeHandle file, const void* buffer, std::uint32_t toWrite,
                   std::uint32_t* written) override;
    void CloseHandle(CeHandle file) override;
    bool ConnectionLost() override { return connectionLost; }
    bool CreateProcess(std::u16string_view image, std::u16string_view commandLine,
                       std::uint32_t* processId) override;
    std::optional<std::vector<link::CeProcess>> FindProcesses(
        std::u16string_view imageName) override;
    std::optional<bool> AgentAlive(std::uint32_t processId) override {
        log.push_back("alive " + std::to_string(processId));
        return agentAlive;
    }
    HKey CreateKey(HKey parent, std::u16string_view subkey) override;
    HKey OpenKey(HKey parent, std::u16string_view subkey) override;
    std::optional<std::uint32_t> ReadDword(HKey key, std::u16string_view name) override;
    bool WriteDword(HKey key, std::u16string_view name, std::uint32_t value) override;
    void CloseKey(HKey key) override;
    void Sleep(std::chrono::milliseconds duration) override;
    // Logged, then the whole pause: the script moves one step per pause.
    std::chrono::milliseconds AwaitChange(HKey key, std::u16string_view name, std::uint32_t seen,
                                          std::chrono::milliseconds longest) override;

private:
    struct OpenFile {
        std::u16string path;
        std::size_t offset = 0;
    };
    std::map<CeHandle, OpenFile> handles_;
    CeHandle nextHandle_ = 100;
    const std::vector<AgentStep>* script_ = nullptr;
    bool agentRunning_ = false;
    std::size_t agentStep_ = 0;
    int readCalls_ = 0;
    int writeCalls_ = 0;
};

std::string Narrow(std::u16string_view text);

}  // namespace kelvo::jobs::testing
