// Numbers and texts stored little-endian at a raw pointer, the caller having
// made room for them, and loaded from one, the caller having the bytes: a
// record's fields cost a plain store or load each.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace kelvo::backupfile {

// Each stores at `out` and answers the byte after what it stored.
inline std::uint8_t* StoreU32(std::uint8_t* out, std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, 4);
    } else {
        out[0] = static_cast<std::uint8_t>(value);
        out[1] = static_cast<std::uint8_t>(value >> 8);
        out[2] = static_cast<std::uint8_t>(value >> 16);
        out[3] = static_cast<std::uint8_t>(value >> 24);
    }
    return out + 4;
}

// The low word first.
inline std::uint8_t* StoreDate(std::uint8_t* out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return StoreU32(StoreU32(out, static_cast<std::uint32_t>(bits)),
                    static_cast<std::uint32_t>(bits >> 32));
}

inline std::uint8_t* StoreBytes(std::uint8_t* out, std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

// UTF-16LE, no terminator.
inline std::uint8_t* StoreUnits(std::uint8_t* out, std::u16string_view units) {
    if constexpr (std::endian::native == std::endian::little) {
        if (!units.empty()) std::memcpy(out, units.data(), 2 * units.size());
        return out + 2 * units.size();
    } else {
        for (const char16_t unit : units) {
            *out++ = static_cast<std::uint8_t>(unit);
            *out++ = static_cast<std::uint8_t>(unit >> 8);
        }
        return out;
    }
}

inline std::uint32_t LoadU32(const std::uint8_t* in) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t value;
        std::memcpy(&value, in, 4);
        return value;
    } else {
        return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 |
               std::uint32_t{in[3]} << 24;
    }
}

// `count` UTF-16LE code units from `in` into `out`.
inline void LoadUnits(char16_t* out, const std::uint8_t* in, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        if (count != 0) std::memcpy(out, in, 2 * count);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<char16_t>(in[2 * i] | in[2 * i + 1] << 8);
    }
}

}  // namespace kelvo::backupfile
