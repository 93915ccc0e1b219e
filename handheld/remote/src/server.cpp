#include "handheld/remote/server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "handheld/core/handheld.h"
#include "kelvo/base/unique_fd.h"
#include "session.h"

namespace handheld::remote {

using kelvo::base::UniqueFd;
namespace {

constexpr std::size_t kMaxSessions = 32;
// Connections told that every session is taken, at once; more are closed.
constexpr std::size_t kMaxRefusals = 16;

// Returns false so that a failing bool function can give its reason and return in one statement; a
// null error is allowed.
bool Fail(std::string* error, std::string reason) {
    if (error != nullptr) *error = std::move(reason);
    return false;
}

std::optional<sockaddr_un> AddressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // The path must fit together with its terminating zero. On Linux sun_path has 108 bytes, so
    // 107 characters is the longest accepted path.
    if (text.empty() || text.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// True when something accepts connections on the socket at `address`.
bool SomeoneListens(const sockaddr_un& address) {
    UniqueFd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return probe.valid() &&
           connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

}  // namespace

// Hashes the absolute path with its dot parts resolved as text, so "/a/./b" and "/a/b" give the
// same id. Symbolic links are not followed, and a moved folder gets another id.
std::uint32_t DeviceIdFor(const std::filesystem::path& dir) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    const std::string text = std::filesystem::absolute(dir).lexically_normal().string();
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
}

class Server::Impl {
public:
    ServerOptions options;
    std::uint32_t deviceId = 0;
    // Held open, never used, while the server runs: a session's end then
    // never closes the last connection to the handheld's databases, which
    // would checkpoint and remove their logs (two syncs and two unlinks that
    // the leaving client waits for) only for the next session's first write
    // to make the log again and sync it and its folder.
    std::unique_ptr<Handheld> kept;
    UniqueFd listener;
    // Identifies the socket file this server put in place, so that Stop does not remove a
    // successor's; 0 means it is not known.
    ino_t socketInode = 0;
    std::thread acceptThread;

    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::atomic<std::size_t> greeted{0};

    struct Slot {
        UniqueFd fd;
        std::thread thread;
        std::atomic<bool> done{false};
        bool refusal = false;  // told the handheld is busy, and closed
    };
    std::list<Slot> sessions;  // guarded by mutex

    bool Bind(std::string* error);
    void AcceptLoop();
    void ReapFinished();  // with mutex held
    bool WaitUnlessStopping(std::chrono::microseconds time) {
        std::unique_lock lock(mutex);
        return !stopped.wait_for(lock, time, [this] { return stopping; });
    }
    void Stop();
};

bool Server::Impl::Bind(std::string* error) {
    const std::optional<sockaddr_un> address = AddressOf(options.socketPath);
    if (!address)
        return Fail(error, "socket path too long or empty: " + options.socketPath.string());
    struct stat existing {};
    // Using lstat means that a symbolic link at the path counts as another kind of file and is
    // refused, even if it leads to a socket.
    if (lstat(options.socketPath.c_str(), &existing) == 0) {
        // A socket left by a server that died is replaced; a live one, or any
        // other kind of file, is left alone.
        if (!S_ISSOCK(existing.st_mode))
            return Fail(error, options.socketPath.string() + " exists and is not a socket");
        if (SomeoneListens(*address))
            return Fail(error, "another server answers on " + options.socketPath.string());
        unlink(options.socketPath.c_str());
    }
    // The socket is bound and listening under a passing name first and then
    // renamed into place: whoever sees the path can connect at once, and a
    // second server never takes a socket that is not listening yet for a dead
    // one's. A path too long for the passing name is bound in place.
    std::filesystem::path passing = options.socketPath;
    static std::atomic<unsigned> binds{0};
    // The process id and a counter shared by all servers of the process keep passing names apart:
    // "pim.sock" in process 412 is first bound as "pim.sock.new412-1".
    passing += ".new" + std::to_string(getpid()) + "-" + std::to_string(++binds);
    std::optional<sockaddr_un> bindAddress = AddressOf(passing);
    if (bindAddress) {
        unlink(passing.c_str());  // left by a process of this id that died binding
    } else {
        passing = options.socketPath;
        bindAddress = address;
    }
    const bool renamed = passing != options.socketPath;
    listener.Reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener.valid()) return Fail(error, std::string("socket: ") + std::strerror(errno));
    // The mask makes bind create the socket file without access for group or others. It applies to
    // the whole process, so it is put back right after bind, before the result is looked at.
    const mode_t oldMask = umask(077);
    const int bound = bind(listener.get(), reinterpret_cast<const sockaddr*>(&*bindAddress),
                           sizeof(*bindAddress));
    umask(oldMask);
    if (bound != 0)
        return Fail(error, "cannot bind " + passing.string() + ": " + std::strerror(errno));
    if (listen(listener.get(), 16) != 0 ||
        (renamed && rename(passing.c_str(), options.socketPath.c_str()) != 0)) {
        // The reason is taken before unlink, which may overwrite errno.
        const std::string why = std::strerror(errno);
        unlink(passing.c_str());
        return Fail(error, "cannot listen on " + options.socketPath.string() + ": " + why);
    }
    struct stat mine {};
    // Renaming keeps the inode, so the number read at the final path is that of the socket bound
    // above.
    if (stat(options.socketPath.c_str(), &mine) == 0) socketInode = mine.st_ino;
    return true;
}

void Server::Impl::ReapFinished() {
    for (auto it = sessions.begin(); it != sessions.end();) {
        if (it->done) {
            // Setting done is the last thing the session's own code does, so this join does not
            // wait on a running session although the mutex is held.
            it->thread.join();
            it = sessions.erase(it);
        } else {
            ++it;
        }
    }
}

void Server::Impl::AcceptLoop() {
    SessionSettings settings;
    settings.handheldDir = options.handheldDir;
    settings.deviceId = deviceId;
    settings.startupDelay = options.startupDelay;
    settings.waitUnlessStopping = [this](std::chrono::microseconds time) {
        return WaitUnlessStopping(time);
    };
    settings.onGreeted = [this] { ++greeted; };
    for (;;) {
        UniqueFd client(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        const int acceptError = errno;
        std::lock_guard lock(mutex);
        if (stopping) return;
        if (!client.valid()) {
            if (acceptError == EINTR || acceptError == ECONNABORTED || acceptError == EMFILE ||
                acceptError == ENFILE)
                continue;
            return;
        }
        ReapFinished();
        std::size_t refusals = 0;
        for (const Slot& slot : sessions) refusals += slot.refusal ? 1 : 0;
        const bool full = sessions.size() - refusals >= kMaxSessions;
        if (full && refusals >= kMaxRefusals) continue;  // closes the connection
        Slot& slot = sessions.emplace_back();
        slot.fd = std::move(client);
        slot.refusal = full;
        slot.thread = std::thread([&slot, settings, full] {
            if (full)
                RefuseSession(slot.fd.get(), settings);
            else
                RunSession(slot.fd.get(), settings);
            shutdown(slot.fd.get(), SHUT_RDWR);
            slot.done = true;
        });
    }
}

void Server::Impl::Stop() {
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
        stopping = true;
        if (listener.valid()) shutdown(listener.get(), SHUT_RDWR);
        for (Slot& slot : sessions) shutdown(slot.fd.get(), SHUT_RDWR);
    }
    stopped.notify_all();
    // Joined without holding the mutex, which the accept thread needs in order to see the flag and
    // leave.
    if (acceptThread.joinable()) acceptThread.join();
    // No new sessions can start now; the list is ours alone.
    for (Slot& slot : sessions) slot.thread.join();
    sessions.clear();
    struct stat current {};
    // Another server may have put its own socket at this path meanwhile; a different inode shows
    // that, and the file is then left alone.
    if (socketInode != 0 && lstat(options.socketPath.c_str(), &current) == 0 &&
        current.st_ino == socketInode)
        unlink(options.socketPath.c_str());
}

std::unique_ptr<Server> Server::Start(const ServerOptions& options, std::string* error) {
    std::string reason;
    std::unique_ptr<Handheld> kept = Handheld::Open(options.handheldDir, &reason);
    if (!kept) {
        Fail(error, "not a handheld folder: " + options.handheldDir.string() +
                        (reason.empty() ? "" : " (" + reason + ")"));
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->kept = std::move(kept);
    impl->options.handheldDir = std::filesystem::absolute(options.handheldDir);
    impl->deviceId = DeviceIdFor(impl->options.handheldDir);
    if (!impl->Bind(error)) return nullptr;
    Impl* raw = impl.get();
    impl->acceptThread = std::thread([raw] { raw->AcceptLoop(); });
    return std::unique_ptr<Server>(new Server(std::move(impl)));
}

Server::Server(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Stop has to join the threads before impl_ is destroyed; destroying a std::thread that is still
// joinable ends the process.
Server::~Server() { impl_->Stop(); }

const std::filesystem::path& Server::socketPath() const { return impl_->options.socketPath; }

std::size_t Server::sessionsStarted() const { return impl_->greeted; }

}  // namespace handheld::remote
