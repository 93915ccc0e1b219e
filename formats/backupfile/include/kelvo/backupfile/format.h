// The contacts backup file (".cvs"): constants shared by writer and readers.
//
//   u32 leading total                (device records + SIM records)
//   ["DEV:" u32 count, count device contact records]
//   ["SIM:" u32 count, count SIM entry records]
//
// Little-endian numbers, UTF-16LE texts, every length in bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvo::backupfile {

inline constexpr std::u16string_view kDeviceMarker = u"DEV:";
inline constexpr std::u16string_view kSimMarker = u"SIM:";
inline constexpr std::size_t kMarkerBytes = 8;

// The contact store's date for "no date" (1 January 4501).
inline constexpr double kNoDate = 949998.0;

// Device contact record.
inline constexpr std::size_t kExtendedPropertyCount = 13;
inline constexpr std::size_t kTextFieldCount = 49;
inline constexpr std::size_t kStoreTextCount = 48;     // field 49 repeats field 25
inline constexpr std::size_t kRepeatedTextField = 25;  // 1-based
inline constexpr std::size_t kMaxTextFieldUnits = 5000;
inline constexpr std::uint32_t kMaxTextFieldBytes = 10000;
inline constexpr std::size_t kEmptyDeviceRecordBytes = 268;

// Room the readers give one extended value: as much as the contact store
// keeps (a text of 65535 code units and its zero, a stream of 64 MiB), so
// whatever a backup wrote comes back whole. Anything longer is read past.
inline constexpr std::uint32_t kMaxExtendedTextBytes = 2 * (0xFFFF + 1);
inline constexpr std::uint32_t kMaxStreamBytes = 64 * 1024 * 1024;

// SIM entry record.
inline constexpr std::size_t kMaxSimTextUnits = 100;
inline constexpr std::uint32_t kMaxSimTextBytes = 200;
// The restore reader still accepts lengths up to this and ends the SIM part
// at a larger one.
inline constexpr std::uint32_t kRestoreSimReadBytes = 600;
// Units of a SIM entry field (256, one kept for the terminator).
inline constexpr std::size_t kSimEntryFieldUnits = 256;

// Low 16 bits of a property identifier: the kind of its value.
inline constexpr std::uint32_t kTextPropertyKind = 0x001F;
inline constexpr std::uint32_t kStreamPropertyKind = 0x0064;

// The extended property block, in file order.
inline constexpr std::array<std::uint32_t, kExtendedPropertyCount> kExtendedProperties = {
    0x00A8001F, 0x00FF0064, 0x101F001F, 0x001E0064, 0x0086001F, 0x0093001F, 0x0094001F,
    0x0095001F, 0x00A0001F, 0x008D001F, 0x00AA001F, 0x00AB001F, 0x00A9001F,
};

constexpr bool IsStreamProperty(std::uint32_t id) { return (id & 0xFFFFu) == kStreamPropertyKind; }

enum class Section { Device, Sim };

}  // namespace kelvo::backupfile
