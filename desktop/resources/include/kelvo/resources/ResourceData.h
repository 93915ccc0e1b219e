#pragma once

// Every resource of the desktop program, reached by its type and number as
// the program's resource script numbers them. The bytes are built into the
// program; nothing here reads a file beside it.

#include <QByteArray>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kelvo::resources {

// Resource types, spelled as the resource script spells them.
inline constexpr char16_t kResourceTypeBitmap[] =
    u"BITMAP";  // a DIB: BITMAPFILEHEADER + BITMAPINFOHEADER + bits
inline constexpr char16_t kResourceTypeIcon[] =
    u"ICON";  // icon images, reached through LoadAppIcon (Bitmaps.h)
inline constexpr char16_t kResourceTypeExe[] = u"EXE";  // the device agent
inline constexpr char16_t kResourceTypeCpf[] = u"CPF";  // provisioning packages

// Ids of the resources that are not bitmaps, texts or templates.
inline constexpr int kAgentImageId = 230;     // "EXE" 230, the device agent Tolvane
inline constexpr int kFirstPackageId = 1728;  // "CPF" 1728 ... 1889 (only 1728-1733 exist)
inline constexpr int kAppIconId = 128;

// The resource's bytes; empty when the program holds no such resource.
QByteArray LoadResourceData(QStringView type, int id);

// Whether the program holds the resource (an empty resource still counts).
bool HasResource(QStringView type, int id);

// The resource's bytes, loaded once and kept for the rest of the run, so
// that a caller (the link, a job left running) may hold on to them; none
// when the program holds no such resource. Safe from any thread.
std::optional<std::span<const std::uint8_t>> KeptResourceBytes(std::string_view type, int id);

}  // namespace kelvo::resources
