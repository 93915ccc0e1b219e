// (Re)establishing the remote connection before every operation that
// touches the handheld.
#pragma once

#include <cstdint>

namespace kelvo::link {

// How long the handheld may take to answer the start-up.
inline constexpr std::uint32_t kConnectLimitMs = 500;

// Tears down whatever the previous call set up, then connects again. True
// when the remote API is up and a handheld answers within the limit.
bool ConnectDevice();

// True when the last ConnectDevice of this process failed only because the
// handheld serves as many sessions as it can: it is there, and busy.
bool LastConnectFoundHandheldBusy();

// True while the connection the last ConnectDevice made is still up: no
// call failed on it and the handheld has not ended its session.
bool StillConnected();

}  // namespace kelvo::link
