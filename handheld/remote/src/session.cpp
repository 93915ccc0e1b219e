#include "session.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

#include "handheld/core/handheld.h"
#include "kelvo/wire/frame_io.h"
#include "kelvo/wire/messages.h"
#include "session_handler.h"

namespace handheld::remote {
namespace wire = kelvo::wire;
namespace {

// A client gets this long to say hello, and a reply this long to leave.
constexpr std::chrono::seconds kHelloLimit{5};
constexpr std::chrono::seconds kSendLimit{10};

bool PeerIsSameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer))
        return false;
    return peer.uid == geteuid();
}

bool Send(int fd, const wire::OutFrame& frame) {
    return wire::SendFrame(fd, frame, wire::Clock::now() + kSendLimit) == wire::IoResult::Ok;
}

bool Greet(int fd, std::uint32_t result, std::uint32_t deviceId, std::uint16_t version) {
    wire::OutFrame frame;
    wire::EncodeGreeting(wire::Greeting{version, result, deviceId}, frame);
    return Send(fd, frame);
}

// Requests until the peer leaves or breaks the protocol. Replies are
// numbered like the requests; any other number is out of order.
void Serve(int fd, Handheld& device, const SessionSettings& settings) {
    SessionHandler handler(device, settings.waitUnlessStopping);
    std::vector<std::uint8_t> payload;
    wire::OutFrame frame;
    std::uint32_t expected = 1;
    for (;;) {
        if (wire::ReceiveFrame(fd, payload, wire::kMaxFramePayload, wire::kNoDeadline) !=
            wire::IoResult::Ok)
            return;
        std::optional<wire::NumberedRequest> request = wire::DecodeRequest(payload);
        if (!request || request->sequence != expected) return;
        ++expected;
        wire::Reply reply = handler.Handle(request->request);
        reply.sequence = request->sequence;
        wire::EncodeReply(reply, frame);
        if (!Send(fd, frame)) return;
    }
}

// The client's hello, answered at once when it is a probe or speaks a
// version this server does not; none when the connection ends there.
std::optional<wire::Hello> SessionHello(int fd, const SessionSettings& settings,
                                        std::chrono::milliseconds limit) {
    if (!PeerIsSameUser(fd)) return std::nullopt;
    std::vector<std::uint8_t> payload;
    if (wire::ReceiveFrame(fd, payload, wire::kMaxFramePayload, wire::Clock::now() + limit) !=
        wire::IoResult::Ok)
        return std::nullopt;
    std::optional<wire::Hello> hello = wire::DecodeHello(payload);
    if (!hello) return std::nullopt;
    if (hello->version < wire::kOldestProtocolVersion || hello->version > wire::kProtocolVersion) {
        Greet(fd, wire::kGreetingVersionMismatch, 0, wire::kProtocolVersion);
        return std::nullopt;
    }
    // The client's own version is the session's: an older one never asks
    // for what came later.
    if (hello->purpose == wire::Purpose::Probe) {
        Greet(fd, wire::kGreetingOk, settings.deviceId, hello->version);
        return std::nullopt;
    }
    return hello;
}

// True once the client has hung up (or shut its sending side): a client
// never sends while it waits for a reply.
bool PeerHungUp(int fd) {
    pollfd entry{fd, POLLRDHUP, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

}  // namespace

void RefuseSession(int fd, const SessionSettings& settings) {
    // Little time for the hello: a refusal holds a place of its own.
    constexpr std::chrono::seconds kRefusalHelloLimit{1};
    const std::optional<wire::Hello> hello = SessionHello(fd, settings, kRefusalHelloLimit);
    if (hello) Greet(fd, wire::kGreetingBusy, settings.deviceId, hello->version);
}

void RunSession(int fd, const SessionSettings& settings) {
    const std::optional<wire::Hello> hello = SessionHello(fd, settings, kHelloLimit);
    if (!hello) return;
    const std::uint16_t version = hello->version;
    // A client that hangs up while it waits frees its session at once.
    SessionSettings own = settings;
    own.waitUnlessStopping = [fd, wait = settings.waitUnlessStopping](std::chrono::microseconds t) {
        return !PeerHungUp(fd) && wait(t) && !PeerHungUp(fd);
    };
    if (own.startupDelay.count() > 0 && !own.waitUnlessStopping(own.startupDelay)) return;
    // Every session has its own connections to the handheld's stores, so
    // sessions never share a database handle across threads.
    std::unique_ptr<Handheld> device = Handheld::Open(settings.handheldDir);
    if (!device) {
        Greet(fd, wire::kGreetingDeviceUnavailable, 0, version);
        return;
    }
    if (own.onGreeted) own.onGreeted();
    if (!Greet(fd, wire::kGreetingOk, own.deviceId, version)) return;
    Serve(fd, *device, own);
}

}  // namespace handheld::remote
