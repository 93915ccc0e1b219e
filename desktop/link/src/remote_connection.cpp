#include "remote_connection.h"

#include <kelvo/base/unique_fd.h>
#include <kelvo/wire/frame_io.h>
#include <kelvo/wire/socket_path.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace kelvo::link {

using kelvo::base::UniqueFd;
namespace {

// A reply that takes longer than this means the handheld stopped answering.
constexpr std::chrono::seconds kReplyLimit{10};
// A start-up nobody waits for any more ends by itself after this.
constexpr std::chrono::seconds kStartupLimit{30};
// The device-id probe is answered at once by a live server.
constexpr std::chrono::milliseconds kProbeLimit{1000};
// An idle session's end is seen by the handheld at once; one that does not
// answer a leave within this long is left to end by itself.
constexpr std::chrono::seconds kLeaveLimit{5};

// Connects without blocking; the socket stays non-blocking (the frame
// functions wait with poll). Invalid when nobody listens or the listener
// is another user's.
UniqueFd ConnectTo(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.empty() || text.size() >= sizeof(address.sun_path)) return {};
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid() ||
        connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return {};
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid())
        return {};
    return fd;
}

// Says the session is over and waits until the handheld has ended it, which
// it does only after closing the session's files and keys: a connection made
// next finds them free.
void LeaveAndWait(int fd) {
    if (shutdown(fd, SHUT_WR) != 0) return;
    const auto deadline = std::chrono::steady_clock::now() + kLeaveLimit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        // Unread data (a reply nobody waits for) does not wake this up; only
        // the handheld's end of the session does.
        pollfd entry{fd, POLLRDHUP, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready != 0 && !(ready < 0 && errno == EINTR)) return;
    }
}

// The greeting in the version this side speaks; none when there was none.
std::optional<wire::Greeting> GreetingOf(int fd, wire::Purpose purpose,
                                         wire::Clock::time_point deadline) {
    wire::OutFrame frame;
    wire::EncodeHello(wire::Hello{wire::kProtocolVersion, purpose}, frame);
    if (wire::SendFrame(fd, frame, deadline) != wire::IoResult::Ok) return std::nullopt;
    std::vector<std::uint8_t> payload;
    if (wire::ReceiveFrame(fd, payload, wire::kMaxFramePayload, deadline) != wire::IoResult::Ok)
        return std::nullopt;
    std::optional<wire::Greeting> greeting = wire::DecodeGreeting(payload);
    if (!greeting || greeting->version != wire::kProtocolVersion) return std::nullopt;
    return greeting;
}

std::optional<wire::Greeting> ExchangeHello(int fd, wire::Purpose purpose,
                                            wire::Clock::time_point deadline) {
    std::optional<wire::Greeting> greeting = GreetingOf(fd, purpose, deadline);
    if (!greeting || greeting->result != wire::kGreetingOk) return std::nullopt;
    return greeting;
}

}  // namespace

struct RemoteConnection::Attempt {
    std::uint64_t eventId = 0;
    std::uint32_t generation = 0;
    UniqueFd fd;
    RapiInit* record = nullptr;

    std::mutex mutex;  // the four below
    std::condition_variable ended;
    bool finished = false;
    bool connected = false;
    bool broken = false;
    std::int32_t result = E_FAIL;

    std::uint32_t nextSequence = 1;  // under the call mutex

    void Finish(std::int32_t outcome) {
        {
            std::lock_guard lock(mutex);
            finished = true;
            connected = outcome == S_OK;
            result = outcome;
        }
        ended.notify_all();
    }
};

RemoteConnection& RemoteConnection::Instance() {
    static RemoteConnection connection;
    return connection;
}

RemoteConnection::~RemoteConnection() { Shutdown(); }

void RemoteConnection::SetSocketPath(std::optional<std::filesystem::path> path) {
    std::lock_guard lock(mutex_);
    socketPath_ = std::move(path);
}

std::optional<std::filesystem::path> RemoteConnection::SocketPath() {
    if (socketPath_) return socketPath_;
    return wire::ResolveSocketPath(false, nullptr);
}

std::uint32_t RemoteConnection::ProbeDeviceId() {
    std::optional<std::filesystem::path> path;
    {
        std::lock_guard lock(mutex_);
        path = SocketPath();
    }
    if (!path) return 0;
    UniqueFd fd = ConnectTo(*path);
    if (!fd.valid()) return 0;
    std::optional<wire::Greeting> greeting =
        ExchangeHello(fd.get(), wire::Purpose::Probe, wire::Clock::now() + kProbeLimit);
    return greeting ? greeting->deviceId : 0;
}

std::int32_t RemoteConnection::StartInit(RapiInit* init) {
    if (init == nullptr || init->cbSize != kRapiInitSize) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (attempt_) return CERAPI_E_ALREADYINITIALIZED;
    auto attempt = std::make_shared<Attempt>();
    attempt->eventId = nextEventId_++;
    if (++generation_ == 0) ++generation_;
    attempt->generation = generation_;
    attempt->record = init;
    init->heRapiInit = RapiEvent{attempt->eventId};
    init->hrRapiInit = E_FAIL;
    attempt_ = attempt;
    std::optional<std::filesystem::path> path = SocketPath();
    if (path) attempt->fd = ConnectTo(*path);
    if (!attempt->fd.valid()) {
        attempt->Finish(E_FAIL);  // the start-up has ended: nobody answers
        return S_OK;
    }
    initThread_ = std::thread([this, attempt] { Handshake(attempt); });
    return S_OK;
}

void RemoteConnection::Handshake(const std::shared_ptr<Attempt>& attempt) {
    const std::optional<wire::Greeting> greeting =
        GreetingOf(attempt->fd.get(), wire::Purpose::Session, wire::Clock::now() + kStartupLimit);
    std::int32_t outcome = E_FAIL;
    if (greeting && greeting->result == wire::kGreetingOk) outcome = S_OK;
    if (greeting && greeting->result == wire::kGreetingBusy) outcome = CERAPI_E_BUSY;
    attempt->Finish(outcome);
}

std::uint32_t RemoteConnection::WaitForInit(RapiEvent event, std::uint32_t timeoutMs) {
    std::shared_ptr<Attempt> attempt;
    {
        std::lock_guard lock(mutex_);
        attempt = attempt_;
    }
    if (!attempt || attempt->eventId != event.id) return WAIT_FAILED;
    std::unique_lock lock(attempt->mutex);
    if (!attempt->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return attempt->finished; }))
        return WAIT_TIMEOUT;
    // The result reaches the caller's record here, on the caller's thread, so
    // the start-up never writes into a record whose owner stopped waiting.
    if (attempt->record != nullptr) attempt->record->hrRapiInit = attempt->result;
    return WAIT_OBJECT_0;
}

void RemoteConnection::Shutdown() {
    std::shared_ptr<Attempt> attempt;
    std::thread initThread;
    {
        std::lock_guard lock(mutex_);
        attempt = std::move(attempt_);
        initThread = std::move(initThread_);
    }
    if (!attempt) return;
    std::unique_lock callLock(callMutex_, std::try_to_lock);
    bool established = false;
    {
        std::lock_guard lock(attempt->mutex);
        established = attempt->connected && !attempt->broken;
    }
    // An idle session is left the orderly way; a start-up or a call under
    // way is cut at once.
    if (callLock.owns_lock() && established) LeaveAndWait(attempt->fd.get());
    // Wakes the start-up and any call waiting on the socket.
    if (attempt->fd.valid()) shutdown(attempt->fd.get(), SHUT_RDWR);
    if (initThread.joinable()) initThread.join();
    if (!callLock.owns_lock()) callLock.lock();  // a woken call has left
}

bool RemoteConnection::StillUp() {
    std::lock_guard callLock(callMutex_);
    std::shared_ptr<Attempt> attempt;
    {
        std::lock_guard lock(mutex_);
        attempt = attempt_;
    }
    if (!attempt) return false;
    {
        std::lock_guard lock(attempt->mutex);
        if (!attempt->connected || attempt->broken) return false;
    }
    // Between calls the handheld sends nothing: anything readable, or its
    // end of the session, means the session is over.
    pollfd entry{attempt->fd.get(), POLLIN | POLLRDHUP, 0};
    return poll(&entry, 1, 0) == 0;
}

bool RemoteConnection::Call(std::uint32_t requiredGeneration, const wire::Request& request,
                            const ReplyHandler& onReply) {
    std::lock_guard callLock(callMutex_);
    std::shared_ptr<Attempt> attempt;
    {
        std::lock_guard lock(mutex_);
        attempt = attempt_;
    }
    if (!attempt || (requiredGeneration != 0 && attempt->generation != requiredGeneration))
        return false;
    {
        std::lock_guard lock(attempt->mutex);
        if (!attempt->connected || attempt->broken) return false;
    }
    const std::uint32_t sequence = attempt->nextSequence++;
    const auto deadline = wire::Clock::now() + kReplyLimit;
    wire::EncodeRequest(sequence, request, frame_);
    std::optional<wire::Reply> reply;
    if (wire::SendFrame(attempt->fd.get(), frame_, deadline) == wire::IoResult::Ok &&
        wire::ReceiveFrame(attempt->fd.get(), payload_, wire::kMaxFramePayload, deadline) ==
            wire::IoResult::Ok)
        reply = wire::DecodeReply(payload_);
    frame_.tail = {};
    if (!reply || reply->sequence != sequence || reply->op != wire::OpOf(request)) {
        {
            std::lock_guard lock(attempt->mutex);
            attempt->broken = true;
        }
        shutdown(attempt->fd.get(), SHUT_RDWR);
        return false;
    }
    onReply(*reply, attempt->generation);
    return true;
}

}  // namespace kelvo::link
