// Sending and receiving length-prefixed frames on a stream socket.
//
// Both take a deadline so that neither side can hang on a peer that stopped
// answering; a peer that went away ends the call at once (closed or error).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "kelvo/wire/messages.h"

namespace kelvo::wire {

enum class IoResult {
    Ok,
    Closed,     // the peer closed the connection (or reset it)
    Timeout,    // the deadline passed
    TooLarge,   // the announced frame is longer than allowed
    Malformed,  // an empty frame
    Error,
};

using Clock = std::chrono::steady_clock;
// No deadline: wait until the peer answers or the socket is shut down.
inline constexpr std::optional<Clock::time_point> kNoDeadline = std::nullopt;

IoResult SendFrame(int fd, const OutFrame& frame, std::optional<Clock::time_point> deadline);

// Reads one frame's payload into `payload` (resized; its capacity is kept
// between calls).
IoResult ReceiveFrame(int fd, std::vector<std::uint8_t>& payload, std::uint32_t maxPayload,
                      std::optional<Clock::time_point> deadline);

}  // namespace kelvo::wire
