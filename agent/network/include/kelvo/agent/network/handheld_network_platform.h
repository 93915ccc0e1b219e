// The network job's platform on the emulated handheld: its registry, RAS
// phone book, shell and broadcasts.
#pragma once

#include <kelvo/agent/network/network_platform.h>

#include <memory>

namespace handheld {
class Handheld;
}

namespace kelvo::agent {

// `device` must outlive the platform.
std::unique_ptr<NetworkPlatform> MakeHandheldNetworkPlatform(handheld::Handheld& device);

}  // namespace kelvo::agent
