// The records the SIM Manager exchanges with its callers, byte for byte as
// the platform lays them out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace handheld::sim {

// Capability kinds; 0x3F asks for all of them.
inline constexpr std::uint32_t kCapsAll = 0x3F;

// Phonebook storages; only the card's own phonebook is kept.
inline constexpr std::uint32_t kStorageSim = 0x10;

// Write-entry index: the first free place.
inline constexpr std::uint32_t kFirstFreePlace = 0xFFFFFFFFu;

// Longest text or address a field can hold (one more unit is the zero).
inline constexpr std::size_t kFieldUnits = 256;

struct LockingPasswordLength {
    std::uint32_t facility;
    std::uint32_t length;
};

// 124 bytes.
struct SimCaps {
    std::uint32_t size;
    std::uint32_t params;
    std::uint32_t phonebookStorages;
    std::uint32_t minPhonebookIndex;
    std::uint32_t maxPhonebookIndex;
    std::uint32_t maxAddressLength;  // byte 20: in characters
    std::uint32_t maxTextLength;     // byte 24: in characters
    std::uint32_t minLockingPasswordLength;
    std::uint32_t maxLockingPasswordLength;
    std::uint32_t lockFacilities;
    std::array<LockingPasswordLength, 10> lockingPasswordLengths;
    std::uint32_t messageStorages;
};
static_assert(sizeof(SimCaps) == 124);
static_assert(offsetof(SimCaps, maxAddressLength) == 20);
static_assert(offsetof(SimCaps, maxTextLength) == 24);

// Parameter mask bits of a phonebook entry.
inline constexpr std::uint32_t kParamAddress = 0x1;
inline constexpr std::uint32_t kParamAddressType = 0x2;
inline constexpr std::uint32_t kParamNumberingPlan = 0x4;
inline constexpr std::uint32_t kParamText = 0x8;
inline constexpr std::uint32_t kParamAll = 0xF;

// Address types and numbering plans.
inline constexpr std::uint32_t kAddressUnknown = 0;
inline constexpr std::uint32_t kAddressInternational = 1;
inline constexpr std::uint32_t kAddressNational = 2;
inline constexpr std::uint32_t kPlanUnknown = 0;
inline constexpr std::uint32_t kPlanTelephone = 1;
inline constexpr std::uint32_t kPlanNational = 4;

// 1040 bytes. Texts are zero-terminated inside their fields.
struct SimPhonebookEntry {
    std::uint32_t size;
    std::uint32_t params;
    std::array<char16_t, kFieldUnits> address;
    std::uint32_t addressType;
    std::uint32_t numberingPlan;
    std::array<char16_t, kFieldUnits> text;
};
static_assert(sizeof(SimPhonebookEntry) == 1040);
static_assert(offsetof(SimPhonebookEntry, address) == 8);
static_assert(offsetof(SimPhonebookEntry, addressType) == 520);
static_assert(offsetof(SimPhonebookEntry, text) == 528);

// A zero-filled entry with its size and full mask set.
SimPhonebookEntry EmptyEntry();
// Copies at most 255 units, so the field stays terminated.
void SetField(std::array<char16_t, kFieldUnits>& field, std::u16string_view text);
// The text up to its zero; empty optional when the field has no zero.
std::optional<std::u16string> FieldText(const std::array<char16_t, kFieldUnits>& field);

}  // namespace handheld::sim
