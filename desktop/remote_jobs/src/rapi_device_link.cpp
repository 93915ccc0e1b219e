/*
 * Carries the jobs' file, process and registry calls to the handheld over RAPI. It also keeps the
 * claim that marks the handheld as taken: an open handle on one remote file, which lasts no longer
 * than the connection it was made in. HoldClaim keeps that claim across several jobs, and
 * ClaimKept tells whether it survived. The claim's handle and its two flags are used under
 * claimMutex_.
 */
#include <kelvo/base/agent_exchange.h>
#include <kelvo/jobs/rapi_device_link.h>
#include <kelvo/link/agent_deployment.h>
#include <kelvo/link/connect_device.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace kelvo::jobs {
// Keeps the present session only if reconnect_ allows it and the link is still up; otherwise it
// connects anew and gives up the old claim handle.
bool RapiDeviceLink::ConnectDevice() {
    // A claim still held stays with the session it was made in.
    if (reconnect_ == Reconnect::WhenLost && connected_ && link::StillConnected()) return true;
    {
        const std::lock_guard lock(claimMutex_);
        // Only a claim under a hold is remembered as lost, because jobs relying on it must hear of
        // it; without a hold it can simply be taken again.
        if (hold_ && claim_ != link::INVALID_HANDLE_VALUE) claimLost_ = true;
        claim_ = link::INVALID_HANDLE_VALUE;  // went with the old connection
    }
    connected_ = link::ConnectDevice();
    return connected_;
}

bool RapiDeviceLink::HandheldBusy() { return link::LastConnectFoundHandheldBusy(); }

HandheldClaim RapiDeviceLink::ClaimHandheld() {
    const std::lock_guard lock(claimMutex_);
    // Asking again while the claim is there succeeds without a second open, which the first handle
    // would block.
    if (claim_ != link::INVALID_HANDLE_VALUE) return HandheldClaim::Taken;
    // The share mode of 0 makes the claim exclusive: while this handle is open, another open fails
    // with a sharing violation, reported as Busy. OPEN_ALWAYS accepts a file left from before, so
    // it is the open handle that counts and not the file's existence.
    claim_ = link::CeCreateFile(kJobClaimPath, link::GENERIC_WRITE, 0, link::OPEN_ALWAYS,
                                link::FILE_ATTRIBUTE_NORMAL);
    if (claim_ != link::INVALID_HANDLE_VALUE) return HandheldClaim::Taken;
    return link::CeGetLastError() == base::win32::ERROR_SHARING_VIOLATION ? HandheldClaim::Busy
                                                                          : HandheldClaim::Failed;
}

// Does nothing during a hold, so a job inside it can release at its end without giving the
// handheld away. To let go for good, end the hold first.
void RapiDeviceLink::ReleaseHandheld() {
    const std::lock_guard lock(claimMutex_);
    if (hold_ || claim_ == link::INVALID_HANDLE_VALUE) return;
    link::CeCloseHandle(claim_);
    claim_ = link::INVALID_HANDLE_VALUE;
}

// Takes no claim itself; it only decides whether ReleaseHandheld may drop one. Either call also
// forgets an earlier loss.
void RapiDeviceLink::HoldClaim(bool hold) {
    const std::lock_guard lock(claimMutex_);
    hold_ = hold;
    claimLost_ = false;
}

KeptClaim RapiDeviceLink::ClaimKept() {
    const std::lock_guard lock(claimMutex_);
    if (!hold_) return KeptClaim::None;
    if (claimLost_) return KeptClaim::Lost;  // until the hold ends
    // A hold may begin before there is a claim; None sends BeginJob on to take one.
    if (claim_ == link::INVALID_HANDLE_VALUE) return KeptClaim::None;
    // A handle of an earlier connection, or of one that broke, is refused
    // before anything reaches the handheld; an empty write changes nothing.
    std::uint32_t written = 0;
    if (link::CeWriteFile(claim_, nullptr, 0, &written)) return KeptClaim::Held;
    claim_ = link::INVALID_HANDLE_VALUE;
    claimLost_ = true;
    return KeptClaim::Lost;
}

bool RapiDeviceLink::EnsureAgent(const std::atomic<bool>* cancel) {
    if (link::IsAgentPresent(resources_)) return true;
    if (!link::DeployAgent(resources_, cancel)) return false;
    // Set only when this link deployed the agent, not when it was already there.
    deployedAgent_.store(true);
    return true;
}

CeHandle RapiDeviceLink::CreateFile(std::u16string_view path, std::uint32_t access,
                                    std::uint32_t disposition) {
    return link::CeCreateFile(path, access, 0, disposition, link::FILE_ATTRIBUTE_NORMAL);
}

bool RapiDeviceLink::ReadFile(CeHandle file, void* buffer, std::uint32_t toRead,
                              std::uint32_t* read) {
    return link::CeReadFile(file, buffer, toRead, read);
}

bool RapiDeviceLink::WriteFile(CeHandle file, const void* buffer, std::uint32_t toWrite,
                               std::uint32_t* written) {
    return link::CeWriteFile(file, buffer, toWrite, written);
}

void RapiDeviceLink::CloseHandle(CeHandle file) { link::CeCloseHandle(file); }

// Goes by the link's last error, so the answer concerns the most recent call and has to be asked
// for before another one replaces it.
bool RapiDeviceLink::ConnectionLost() {
    return link::CeGetLastError() == base::win32::ERROR_NOT_CONNECTED;
}

bool RapiDeviceLink::CreateProcess(std::u16string_view image, std::u16string_view commandLine,
                                   std::uint32_t* processId) {
    link::ProcessInformation info;
    const bool started = link::CeCreateProcess(image, commandLine, &info);
    if (processId != nullptr) *processId = info.dwProcessId;
    return started;
}

// An empty list means no such process runs; no list at all means the handheld could not be asked.
std::optional<std::vector<link::CeProcess>> RapiDeviceLink::FindProcesses(
    std::u16string_view imageName) {
    std::vector<link::CeProcess> found;
    if (!link::CeFindProcesses(imageName, &found)) return std::nullopt;
    return found;
}

// No answer is different from false: a failed query does not show that the agent has ended.
std::optional<bool> RapiDeviceLink::AgentAlive(std::uint32_t processId) {
    const std::optional<std::vector<link::CeProcess>> agents = FindProcesses(base::kAgentImageName);
    if (!agents) return std::nullopt;
    return std::any_of(agents->begin(), agents->end(), [processId](const link::CeProcess& agent) {
        return agent.processId == processId;
    });
}

// Failure is returned as 0, which LinkKey treats as not valid.
HKey RapiDeviceLink::CreateKey(HKey parent, std::u16string_view subkey) {
    HKey key = 0;
    return link::CeRegCreateKeyEx(parent, subkey, &key) == link::ERROR_SUCCESS ? key : 0;
}

HKey RapiDeviceLink::OpenKey(HKey parent, std::u16string_view subkey) {
    HKey key = 0;
    return link::CeRegOpenKeyEx(parent, subkey, &key) == link::ERROR_SUCCESS ? key : 0;
}

std::optional<std::uint32_t> RapiDeviceLink::ReadDword(HKey key, std::u16string_view name) {
    std::uint8_t data[4] = {};
    std::uint32_t type = 0;
    std::uint32_t size = sizeof data;
    // A value that is not exactly four bytes long counts as missing.
    if (link::CeRegQueryValueEx(key, name, &type, data, &size) != link::ERROR_SUCCESS ||
        size != sizeof data)
        return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    return value;
}

bool RapiDeviceLink::WriteDword(HKey key, std::u16string_view name, std::uint32_t value) {
    std::uint8_t data[4];
    std::memcpy(data, &value, sizeof data);
    return link::CeRegSetValueEx(key, name, link::REG_DWORD, data, sizeof data) ==
           link::ERROR_SUCCESS;
}

void RapiDeviceLink::CloseKey(HKey key) { link::CeRegCloseKey(key); }

void RapiDeviceLink::Sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

// Waits for the value to differ from `seen` and returns the time spent, never more than `longest`,
// so that a caller can add up its waits.
std::chrono::milliseconds RapiDeviceLink::AwaitChange(HKey key, std::u16string_view name,
                                                      std::uint32_t seen,
                                                      std::chrono::milliseconds longest) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // A negative wait becomes 0 and a long one is cut to kMaxRegWaitMs, so the call can return
    // before `longest` with nothing changed.
    const auto limit =
        std::clamp<std::chrono::milliseconds::rep>(longest.count(), 0, link::kMaxRegWaitMs);
    std::uint8_t data[4];
    std::memcpy(data, &seen, sizeof data);
    const std::uint32_t result =
        link::CeRegWaitForChange(key, name, data, sizeof data, static_cast<std::uint32_t>(limit));
    // Rounded up, so a wait of 0.2 ms counts as 1 ms and not as no time at all.
    auto waited = std::chrono::ceil<std::chrono::milliseconds>(Clock::now() - start);
    // A wait that failed paces the polls as a plain pause; the next reading
    // finds out what went wrong.
    if (result == link::WAIT_FAILED && waited < longest) {
        // A wait that fails after 3 of 100 ms sleeps the other 97 and reports 100; without this,
        // failing waits would make the polls spin.
        Sleep(longest - waited);
        waited = longest;
    }
    return std::min(waited, longest);
}

}  // namespace kelvo::jobs
