// One client connection, from the hello to the last reply.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace handheld::remote {

struct SessionSettings {
    std::filesystem::path handheldDir;
    std::uint32_t deviceId = 0;
    std::chrono::milliseconds startupDelay{0};
    // Waits up to the given time; false when the server is stopping.
    std::function<bool(std::chrono::microseconds)> waitUnlessStopping;
    // Called just before a session's greeting goes out.
    std::function<void()> onGreeted;
};

// Serves the connection on `fd` until the peer leaves, breaks the protocol
// or the socket is shut down. Does not close `fd`.
void RunSession(int fd, const SessionSettings& settings);

// The answer when every session is taken: a probe is answered as ever, a
// session's hello with "busy". Does not close `fd`.
void RefuseSession(int fd, const SessionSettings& settings);

}  // namespace handheld::remote
