// The handheld's end of the remote API: serves the desktop's calls on a
// Unix domain socket while the handheld is "cradled".
//
// Each accepted connection is one session on its own thread, with its own
// view of the handheld folder and its own file and registry handles, which
// are released when the session ends however it ends. Only a peer running
// as the same user is served. A request that is malformed, too large or out
// of order ends that session; the server keeps serving others.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace handheld::remote {

struct ServerOptions {
    std::filesystem::path handheldDir;
    std::filesystem::path socketPath;
    // Delays the answer to each session's start-up (emulates a slow device).
    std::chrono::milliseconds startupDelay{0};
};

class Server {
public:
    // Binds and starts listening. Null (one-line reason in `error`) when the
    // folder is not a handheld or the socket cannot be bound, for example
    // because another server already answers on it.
    static std::unique_ptr<Server> Start(const ServerOptions& options,
                                         std::string* error = nullptr);

    // Stops: closes every session, joins every thread, removes the socket.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::filesystem::path& socketPath() const;
    // Sessions that reached the greeting, for tests and diagnostics.
    std::size_t sessionsStarted() const;

    class Impl;

private:
    explicit Server(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A stable non-zero id for the handheld in `dir` (its device id).
std::uint32_t DeviceIdFor(const std::filesystem::path& dir);

}  // namespace handheld::remote
