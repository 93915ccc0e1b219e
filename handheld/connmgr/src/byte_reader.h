// Little-endian reads from a byte span that never step past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace handheld::connmgr::detail {

// `at` may be any value: an offset at or past the end gives nullopt, so a caller can test the
// result, or dereference it directly once it has checked the span's size.
inline std::optional<std::uint32_t> ReadU8(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at >= bytes.size()) return std::nullopt;
    return bytes[at];
}

inline std::optional<std::uint32_t> ReadU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    // The first test keeps the unsigned subtraction from wrapping: with 3 bytes and `at` = 5, 3 -
    // 5 would be huge and pass.
    if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
    return static_cast<std::uint32_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::optional<std::uint32_t> ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

}  // namespace handheld::connmgr::detail
