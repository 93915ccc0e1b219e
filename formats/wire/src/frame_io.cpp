#include "kelvo/wire/frame_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <cerrno>

namespace kelvo::wire {
namespace {

// Waits until `fd` is ready for `events`; false on time-out (result set).
bool WaitReady(int fd, short events, std::optional<Clock::time_point> deadline, IoResult& result) {
    for (;;) {
        int timeoutMs = -1;
        if (deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now())
                    .count();
            if (left <= 0) {
                result = IoResult::Timeout;
                return false;
            }
            timeoutMs = static_cast<int>(left);
        }
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, timeoutMs);
        if (ready > 0) return true;  // readiness or hang-up: the next call tells which
        if (ready < 0 && errno != EINTR) {
            result = IoResult::Error;
            return false;
        }
    }
}

IoResult ErrorFromErrno() {
    return (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) ? IoResult::Closed
                                                                        : IoResult::Error;
}

IoResult ReceiveExact(int fd, std::uint8_t* into, std::size_t count,
                      std::optional<Clock::time_point> deadline) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = recv(fd, into + done, count - done, MSG_DONTWAIT);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            continue;
        }
        if (got == 0) return IoResult::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return ErrorFromErrno();
        IoResult result = IoResult::Ok;
        if (!WaitReady(fd, POLLIN, deadline, result)) return result;
    }
    return IoResult::Ok;
}

}  // namespace

IoResult SendFrame(int fd, const OutFrame& frame, std::optional<Clock::time_point> deadline) {
    std::array<iovec, 2> parts{{
        {const_cast<std::uint8_t*>(frame.head.data()), frame.head.size()},
        {const_cast<std::uint8_t*>(frame.tail.data()), frame.tail.size()},
    }};
    std::size_t first = 0;
    while (first < parts.size()) {
        if (parts[first].iov_len == 0) {
            ++first;
            continue;
        }
        msghdr message{};
        message.msg_iov = parts.data() + first;
        message.msg_iovlen = parts.size() - first;
        const ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return ErrorFromErrno();
            IoResult result = IoResult::Ok;
            if (!WaitReady(fd, POLLOUT, deadline, result)) return result;
            continue;
        }
        auto left = static_cast<std::size_t>(sent);
        while (first < parts.size() && left >= parts[first].iov_len) {
            left -= parts[first].iov_len;
            parts[first].iov_len = 0;
            ++first;
        }
        if (first < parts.size()) {
            parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return IoResult::Ok;
}

IoResult ReceiveFrame(int fd, std::vector<std::uint8_t>& payload, std::uint32_t maxPayload,
                      std::optional<Clock::time_point> deadline) {
    std::array<std::uint8_t, kFrameHeaderBytes> header{};
    if (IoResult result = ReceiveExact(fd, header.data(), header.size(), deadline);
        result != IoResult::Ok)
        return result;
    const std::uint32_t length = static_cast<std::uint32_t>(header[0]) |
                                 (static_cast<std::uint32_t>(header[1]) << 8) |
                                 (static_cast<std::uint32_t>(header[2]) << 16) |
                                 (static_cast<std::uint32_t>(header[3]) << 24);
    if (length == 0) return IoResult::Malformed;
    if (length > maxPayload) return IoResult::TooLarge;
    payload.resize(length);
    return ReceiveExact(fd, payload.data(), length, deadline);
}

}  // namespace kelvo::wire
