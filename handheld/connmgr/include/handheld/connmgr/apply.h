// Applies a package's registry writes all or nothing, in one registry
// transaction: when one write fails none is kept, other processes never see
// part of the package, and a crash part-way leaves none of it.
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
// first failing write's error (ERROR_CANTWRITE when the transaction cannot
// begin or commit), with nothing written.
std::uint32_t ApplyRegistryWrites(Registry& registry, const std::vector<RegistryWrite>& writes,
                                  long long failAfter = -1);

}  // namespace handheld::connmgr
