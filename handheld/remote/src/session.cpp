#include "session.h"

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

}  // namespace

void RunSession(int fd, const SessionSettings& settings) {
    if (!PeerIsSameUser(fd)) return;
    std::vector<std::uint8_t> payload;
    if (wire::ReceiveFrame(fd, payload, wire::kMaxFramePayload, wire::Clock::now() + kHelloLimit) !=
        wire::IoResult::Ok)
        return;
    std::optional<wire::Hello> hello = wire::DecodeHello(payload);
    if (!hello) return;
    if (hello->version < wire::kOldestProtocolVersion || hello->version > wire::kProtocolVersion) {
        Greet(fd, wire::kGreetingVersionMismatch, 0, wire::kProtocolVersion);
        return;
    }
    // The client's own version is the session's: an older one never asks
    // for what came later.
    const std::uint16_t version = hello->version;
    if (hello->purpose == wire::Purpose::Probe) {
        Greet(fd, wire::kGreetingOk, settings.deviceId, version);
        return;
    }
    if (settings.startupDelay.count() > 0 && !settings.waitUnlessStopping(settings.startupDelay))
        return;
    // Every session has its own connections to the handheld's stores, so
    // sessions never share a database handle across threads.
    std::unique_ptr<Handheld> device = Handheld::Open(settings.handheldDir);
    if (!device) {
        Greet(fd, wire::kGreetingDeviceUnavailable, 0, version);
        return;
    }
    if (settings.onGreeted) settings.onGreeted();
    if (!Greet(fd, wire::kGreetingOk, settings.deviceId, version)) return;
    Serve(fd, *device, settings);
}

}  // namespace handheld::remote
