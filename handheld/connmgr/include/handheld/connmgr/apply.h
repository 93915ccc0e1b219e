// Applies a package's registry writes all or nothing: when one write fails,
// every earlier one is undone (new keys removed, old values put back).
#pragma once

#include <cstdint>
#include <vector>

#include "handheld/connmgr/provisioning.h"

namespace handheld {
class Registry;
}

namespace handheld::connmgr {

// `failAfter` >= 0 makes the write of that index fail (the
// "connmgr.provision.failafter" fault); -1 for none. ERROR_SUCCESS or the
// first failing write's error, after the undo.
std::uint32_t ApplyRegistryWrites(Registry& registry, const std::vector<RegistryWrite>& writes,
                                  long long failAfter = -1);

}  // namespace handheld::connmgr
