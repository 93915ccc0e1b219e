// UTF-16 texts as the little-endian bytes the device stores keep them in.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace handheld {

inline std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFFu));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return out;
}

// Hands `use` the text's little-endian bytes: its own memory on a
// little-endian host, where a conversion would only copy it.
template <typename Use>
decltype(auto) WithUtf16Bytes(std::u16string_view text, Use&& use) {
    if constexpr (std::endian::native == std::endian::little) {
        return use(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                 text.size() * sizeof(char16_t)));
    } else {
        const std::vector<std::uint8_t> bytes = Utf16Bytes(text);
        return use(std::span<const std::uint8_t>(bytes));
    }
}

// An odd last byte is dropped.
inline std::u16string Utf16FromBytes(std::span<const std::uint8_t> bytes) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return out;
}

}  // namespace handheld
