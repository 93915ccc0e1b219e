/*
 * Serves reads from an advancing position in the caller's bytes, and collects writes in a vector
 * that can be patched in place.
 */
#include "kelvo/backupfile/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace kelvo::backupfile {

std::size_t MemorySource::Read(std::span<std::uint8_t> into) {
    const std::size_t count = std::min(into.size(), bytes_.size() - position_);
    // An empty span may carry a null pointer, which memcpy may not be given even for 0 bytes.
    if (count != 0) std::memcpy(into.data(), bytes_.data() + position_, count);
    position_ += count;
    return count;
}

bool MemorySink::Write(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
}

bool MemorySink::Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    // Testing offset first keeps the subtraction from wrapping; with 10 bytes held, 4 bytes at
    // offset 8 are refused, as 4 > 2.
    if (offset > bytes_.size() || bytes.size() > bytes_.size() - offset) return false;
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

}  // namespace kelvo::backupfile
