// The property value record of the item property interface, laid out as the
// platform lays it out: identifier, length, flags, then at byte 8 the value,
// which for a text is a pointer to a zero-terminated UTF-16 string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace handheld::pim {

struct PropertyValue {
    std::uint32_t propId = 0;
    std::uint16_t length = 0;
    std::uint16_t flags = 0;
    const char16_t* text = nullptr;  // null when the property is absent
};
static_assert(offsetof(PropertyValue, text) == 8);

// In `flags` of an answered record: the property is absent.
inline constexpr std::uint16_t kPropNotFound = 0x0400;
// In `flags` of a record given to set-properties: remove the property.
inline constexpr std::uint16_t kPropDelete = 0x0200;

// The index-th record of a get-properties answer (copied out, so the buffer
// need not be aligned).
inline PropertyValue PropertyValueAt(std::span<const std::uint8_t> buffer, std::size_t index) {
    PropertyValue value;
    const std::size_t offset = index * sizeof(PropertyValue);
    if (offset + sizeof(PropertyValue) <= buffer.size()) {
        std::memcpy(&value, buffer.data() + offset, sizeof value);
    }
    return value;
}

}  // namespace handheld::pim
