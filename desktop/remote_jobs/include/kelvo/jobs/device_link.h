// DeviceLink: the handheld as the remote jobs use it. One narrow interface
// over the remote API, the connection and the agent deployment, so the jobs
// read as their step-by-step exchanges and tests can script the far end.
#pragma once

#include <kelvo/link/agent_deployment.h>
#include <kelvo/link/rapi.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvo::jobs {

using link::CeHandle;
using link::HKey;

// The file a job holds open for writing on the handheld from its start to
// its end: the handheld's file system lets one session at a time have it,
// so of two jobs at once exactly one goes on. The handheld closes it with
// the session, however that ends (a killed program's too).
inline constexpr std::u16string_view kJobClaimPath = u"\\Windows\\KelvoAssistant.job";

enum class HandheldClaim { Taken, Busy, Failed };

// A claim held over from an earlier job (HoldClaim): None when there is
// none, Held when it is still this link's, Lost when its connection went
// (the handheld gave it up, so another job may have been on it since);
// Lost stays so until the hold ends.
enum class KeptClaim { None, Held, Lost };

class IDeviceLink {
public:
    virtual ~IDeviceLink() = default;

    // Tears the old connection down and connects again.
    virtual bool ConnectDevice() = 0;
    // True when the last ConnectDevice failed only because the handheld
    // serves as many sessions as it can: it is there, and busy.
    virtual bool HandheldBusy() { return false; }
    // The handheld for this job alone (kJobClaimPath), until ReleaseHandheld
    // or the next ConnectDevice: Busy while another job holds it, Failed
    // when the handheld did not answer. The default, for links without
    // other users, always takes it.
    virtual HandheldClaim ClaimHandheld() { return HandheldClaim::Taken; }
    virtual void ReleaseHandheld() {}
    // While held, ReleaseHandheld keeps the claim for the next job on this
    // link, which goes on with it instead of connecting again: a restore
    // after its safety copy and the question between, with no other job on
    // the handheld meanwhile. HoldClaim(false) ends the hold (the claim then
    // goes with the next ReleaseHandheld).
    virtual void HoldClaim(bool hold) { (void)hold; }
    // The claim held over: None without a hold or before a job took it.
    virtual KeptClaim ClaimKept() { return KeptClaim::None; }
    // The presence test, then the deployment when the agent is absent.
    // `cancel` is the running job's cancel flag, or null.
    virtual bool EnsureAgent(const std::atomic<bool>* cancel) = 0;
    // The job's transfer buffer of link::kTransferBlockBytes; none when it
    // cannot be had (a test's link may refuse it).
    virtual std::unique_ptr<std::uint8_t[]> AllocateTransferBuffer() {
        return link::AllocateTransferBuffer();
    }

    // INVALID_HANDLE_VALUE on failure.
    virtual CeHandle CreateFile(std::u16string_view path, std::uint32_t access,
                                std::uint32_t disposition) = 0;
    virtual bool ReadFile(CeHandle file, void* buffer, std::uint32_t toRead,
                          std::uint32_t* read) = 0;
    virtual bool WriteFile(CeHandle file, const void* buffer, std::uint32_t toWrite,
                           std::uint32_t* written) = 0;
    virtual void CloseHandle(CeHandle file) = 0;
    // True when the last failed call failed because the handheld is gone:
    // trying again cannot help.
    virtual bool ConnectionLost() = 0;

    // Whether the agent process `processId` still runs on the handheld;
    // none when that cannot be told (the default).
    virtual std::optional<bool> AgentAlive(std::uint32_t processId) {
        (void)processId;
        return std::nullopt;
    }
    // `processId` (may be null) receives the new process's id.
    virtual bool CreateProcess(std::u16string_view image, std::u16string_view commandLine,
                               std::uint32_t* processId) = 0;
    // The handheld's live processes of exactly that image file name, in the
    // order they were started; none when the call failed.
    virtual std::optional<std::vector<link::CeProcess>> FindProcesses(
        std::u16string_view imageName) = 0;

    // Keys: 0 on failure.
    virtual HKey CreateKey(HKey parent, std::u16string_view subkey) = 0;
    virtual HKey OpenKey(HKey parent, std::u16string_view subkey) = 0;
    // A 4-byte value; none when it cannot be read.
    virtual std::optional<std::uint32_t> ReadDword(HKey key, std::u16string_view name) = 0;
    virtual bool WriteDword(HKey key, std::u16string_view name, std::uint32_t value) = 0;
    virtual void CloseKey(HKey key) = 0;

    // The pause between two polls of the status key.
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
    // The pause before the next poll of the status value `name` of `key`,
    // which last read `seen`: at most `longest`, over as soon as the value
    // reads otherwise. Returns the time it took. The default pauses it all.
    virtual std::chrono::milliseconds AwaitChange(HKey key, std::u16string_view name,
                                                  std::uint32_t seen,
                                                  std::chrono::milliseconds longest) {
        (void)key;
        (void)name;
        (void)seen;
        Sleep(longest);
        return longest;
    }
};

}  // namespace kelvo::jobs
