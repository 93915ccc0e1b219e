// Class and interface identifiers of the contact store.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace handheld::pim {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const Guid&, const Guid&) = default;
};

// "{05058F23-20BE-11D2-8F18-0000F87A4335}" (braces optional, any case).
std::optional<Guid> ParseGuid(std::string_view text);
std::string FormatGuid(const Guid& guid);  // braced, upper case

// The application object's class, and its name in the class registry.
inline constexpr Guid CLSID_Application{
    0x05058F23, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr std::u16string_view kApplicationProgId = u"PocketOutlook.Application";

// The application's two interfaces (first and second edition); both offer
// log on, log off and the default folders.
inline constexpr Guid IID_Application{
    0x05058F22, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr Guid IID_Application2{
    0xAF7D0DC7, 0x3D35, 0x424B, {0xAA, 0x60, 0x27, 0xA3, 0x8B, 0x8B, 0x62, 0x9E}};

// The item collection's second interface, used by a restore.
inline constexpr Guid IID_Items2{
    0x6E3DBE90, 0x5411, 0x11D3, {0x8F, 0x39, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};

// The item property interface of a contact.
inline constexpr Guid IID_ItemProperties{
    0xFB8998D0, 0x38F0, 0x4D12, {0xAC, 0x56, 0x4E, 0xC8, 0xFC, 0xE9, 0xF3, 0xD5}};

}  // namespace handheld::pim
