// What an import reads at most: bounds no real address book reaches, so that
// an endless or huge input (a device, a runaway pipe) is refused while it is
// read instead of filling the memory or the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvo::contacts_export {

struct ImportLimits {
    // The whole file, in bytes.
    std::uint64_t fileBytes = std::uint64_t{4} << 30;  // 4 GiB
    // Contacts of one file.
    std::size_t contacts = 2'000'000;
    // One card or CSV row: room for the largest contact a backup file holds
    // (two 64 MiB streams in base64) and more.
    std::size_t contactBytes = std::size_t{256} << 20;  // 256 MiB
};

// A limit as the messages name it: "4 GiB", "256 MiB", "1000 bytes".
std::string ByteCount(std::uint64_t bytes);

}  // namespace kelvo::contacts_export
