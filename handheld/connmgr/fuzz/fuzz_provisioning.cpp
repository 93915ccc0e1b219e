// Fuzzes the provisioning document reader with arbitrary XML bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "handheld/connmgr/provisioning.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    handheld::connmgr::ParseProvisioningDocument(std::span<const std::uint8_t>(data, size));
    return 0;
}
