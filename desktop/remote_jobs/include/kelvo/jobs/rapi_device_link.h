// The device link over the real remote API adapter.
#pragma once

#include <kelvo/jobs/device_link.h>
#include <kelvo/link/resource_source.h>

#include <atomic>
#include <mutex>

namespace kelvo::jobs {

class RapiDeviceLink final : public IDeviceLink {
public:
    // What ConnectDevice does with a session this link made before.
    enum class Reconnect {
        // Ends it and builds a new one, every time (the window, whose
        // connects can lie minutes apart).
        Always,
        // Goes on in it while it is still up: `kelvo` connects, asks what
        // it must and starts its job at once, whose own connect then costs
        // no second session.
        WhenLost,
    };

    // `resources` holds the agent image; it must outlive the link.
    explicit RapiDeviceLink(const link::IResourceSource& resources,
                            Reconnect reconnect = Reconnect::Always)
        : resources_(resources), reconnect_(reconnect) {}

    bool ConnectDevice() override;
    bool HandheldBusy() override;
    HandheldClaim ClaimHandheld() override;
    void ReleaseHandheld() override;
    void HoldClaim(bool hold) override;
    KeptClaim ClaimKept() override;
    bool EnsureAgent(const std::atomic<bool>* cancel) override;
    CeHandle CreateFile(std::u16string_view path, std::uint32_t access,
                        std::uint32_t disposition) override;
    bool ReadFile(CeHandle file, void* buffer, std::uint32_t toRead, std::uint32_t* read) override;
    bool WriteFile(CeHandle file, const void* buffer, std::uint32_t toWrite,
                   std::uint32_t* written) override;
    void CloseHandle(CeHandle file) override;
    bool ConnectionLost() override;
    bool CreateProcess(std::u16string_view image, std::u16string_view commandLine,
                       std::uint32_t* processId) override;
    std::optional<std::vector<link::CeProcess>> FindProcesses(
        std::u16string_view imageName) override;
    std::optional<bool> AgentAlive(std::uint32_t processId) override;
    HKey CreateKey(HKey parent, std::u16string_view subkey) override;
    HKey OpenKey(HKey parent, std::u16string_view subkey) override;
    std::optional<std::uint32_t> ReadDword(HKey key, std::u16string_view name) override;
    bool WriteDword(HKey key, std::u16string_view name, std::uint32_t value) override;
    void CloseKey(HKey key) override;
    void Sleep(std::chrono::milliseconds duration) override;
    // Waits on the handheld, which answers as the value changes.
    std::chrono::milliseconds AwaitChange(HKey key, std::u16string_view name, std::uint32_t seen,
                                          std::chrono::milliseconds longest) override;

    // True once this link copied the agent to the handheld (it was not
    // there before), so that a caller can leave the handheld as it found it.
    bool DeployedAgent() const { return deployedAgent_.load(); }

private:
    const link::IResourceSource& resources_;
    const Reconnect reconnect_;
    bool connected_ = false;  // the last ConnectDevice of this link succeeded
    std::atomic<bool> deployedAgent_{false};
    // The window's thread ends a hold while a worker left behind may still
    // end its job.
    std::mutex claimMutex_;
    CeHandle claim_ = link::INVALID_HANDLE_VALUE;  // of the current connection
    bool hold_ = false;
    bool claimLost_ = false;  // under this hold
};

}  // namespace kelvo::jobs
