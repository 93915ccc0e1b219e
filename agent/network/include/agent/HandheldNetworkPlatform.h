// The network job's platform on the emulated handheld: its registry, RAS
// phone book, shell and broadcasts.
#pragma once

#include <memory>

#include "agent/NetworkPlatform.h"

namespace handheld {
class Handheld;
}

namespace kelvo::agent {

// `device` must outlive the platform.
std::unique_ptr<NetworkPlatform> MakeHandheldNetworkPlatform(handheld::Handheld& device);

}  // namespace kelvo::agent
