// The process-wide connection to the handheld's server behind the Ce* calls.
#pragma once

#include <kelvo/link/rapi.h>
#include <kelvo/wire/messages.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kelvo::link {

class RemoteConnection {
public:
    static RemoteConnection& Instance();

    void SetSocketPath(std::optional<std::filesystem::path> path);
    std::uint32_t ProbeDeviceId();

    std::int32_t StartInit(RapiInit* init);
    std::uint32_t WaitForInit(RapiEvent event, std::uint32_t timeoutMs);
    void Shutdown();
    // Set up, not broken by a failed call, and not ended by the handheld.
    bool StillUp();

    // Sends one request and hands the reply, with the generation of the
    // connection it came over, to `onReply` (the reply's data is valid only
    // inside). `requiredGeneration` (0: any) refuses a handle of an earlier
    // connection before anything is sent. False when not connected, and,
    // with the connection closed for good, when the request could not be
    // sent or no matching reply came back in time.
    using ReplyHandler = std::function<void(const wire::Reply& reply, std::uint32_t generation)>;
    bool Call(std::uint32_t requiredGeneration, const wire::Request& request,
              const ReplyHandler& onReply);

private:
    RemoteConnection() = default;
    ~RemoteConnection();
    struct Attempt;
    std::optional<std::filesystem::path> SocketPath();
    void Handshake(const std::shared_ptr<Attempt>& attempt);

    std::mutex mutex_;  // state below
    std::optional<std::filesystem::path> socketPath_;
    std::shared_ptr<Attempt> attempt_;
    std::thread initThread_;
    std::uint64_t nextEventId_ = 1;
    std::uint32_t generation_ = 0;

    std::mutex callMutex_;  // one call at a time; the buffers below
    std::vector<std::uint8_t> payload_;
    wire::OutFrame frame_;
};

}  // namespace kelvo::link
