/*
 * Accepts exactly one cabinet shape and reports where its parts lie: one MSZIP folder, one file
 * named _setup.xml, and a signature right behind the cabinet. ReadCabinetLayout first runs the
 * header check over the whole package, then cuts the span down to the cabinet and has the folder,
 * file and data blocks checked in it. The steps share one CabinetLayout, and later ones rely on
 * sizes and offsets that earlier ones have filled in and bounded, so their order matters. The
 * parts must follow each other without gaps, and the first mismatch ends the reading with a
 * reason.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "byte_reader.h"
#include "handheld/connmgr/cabinet.h"

namespace handheld::connmgr {
namespace {

using detail::ReadU16;
using detail::ReadU32;
using detail::ReadU8;

// Offsets in the cabinet header (with the reserve present).
constexpr std::size_t kFolderAt = 60;  // the one CFFOLDER
// 60 is the 36-byte fixed header, 4 bytes of reserve sizes and the 20-byte reserve; the folder
// entry takes 8 more.
constexpr std::size_t kFileAt = 68;    // the one CFFILE
// 68 + 16 = 84, which is also the smallest size ReadHeader accepts for a package and for its
// cabinet.
constexpr std::size_t kFileNameAt = kFileAt + 16;
constexpr std::size_t kMaxNameBytes = 256;
constexpr std::uint32_t kReserveMagic = 0x00100000;
constexpr std::uint32_t kFlagReservePresent = 0x0004;
constexpr std::uint32_t kCompressMsZip = 1;
constexpr std::uint32_t kMaxBlockBytes = 32768 + 12;  // MSZIP's worst case
constexpr std::uint32_t kMaxSignatureBytes = 64 * 1024;
constexpr std::uint32_t kMaxDataBlocks = 64;
constexpr std::string_view kSetupXml = "_setup.xml";

bool Refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

// The sizes are compared first because std::equal reads as many characters from `b` as `a` has.
// The casts matter because tolower is undefined for negative char values.
bool SameNameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool ReadHeader(std::span<const std::uint8_t> p, CabinetLayout& out, std::string* why) {
    // The size test must come first: with at least 84 bytes present, the fixed-offset reads below,
    // the last ending at byte 60, cannot return nullopt, so they are dereferenced without a test.
    if (p.size() < kFileNameAt || std::memcmp(p.data(), "MSCF", 4) != 0)
        return Refuse(why, "not a cabinet");
    if (p.size() > kMaxPackageBytes) return Refuse(why, "too big for a package");
    // Header words the signature does not cover must hold the signed values.
    if (*ReadU32(p, 4) != 0 || *ReadU32(p, 12) != 0 || *ReadU32(p, 20) != 0)
        return Refuse(why, "reserved header words are not zero");
    if (*ReadU8(p, 24) != 3 || *ReadU8(p, 25) != 1) return Refuse(why, "not format version 1.3");
    if (*ReadU16(p, 26) != 1 || *ReadU16(p, 28) != 1)
        return Refuse(why, "not one folder with one file");
    if (*ReadU16(p, 30) != kFlagReservePresent) return Refuse(why, "unexpected header flags");
    // SignedCabinetBytes leaves out bytes 34 to 55, so the values there are pinned by this check
    // and the ones that follow instead of by the digest.
    if (*ReadU16(p, 34) != 0) return Refuse(why, "part of a cabinet set");
    if (*ReadU16(p, 36) != 20 || *ReadU8(p, 38) != 0 || *ReadU8(p, 39) != 0)
        return Refuse(why, "not a 20-byte header reserve");
    if (*ReadU32(p, 40) != kReserveMagic || *ReadU32(p, 52) != 0 || *ReadU32(p, 56) != 0)
        return Refuse(why, "the reserve does not describe a signature");

    out.cabinetBytes = *ReadU32(p, 8);
    out.firstFileOffset = *ReadU32(p, 16);
    out.signatureOffset = *ReadU32(p, 44);
    out.signatureBytes = *ReadU32(p, 48);
    out.folderCount = 1;
    // The lower bound lets ReadFolderAndFile dereference its fixed-offset reads, and the upper
    // bound keeps the subtraction below from wrapping.
    if (out.cabinetBytes > p.size() || out.cabinetBytes < kFileNameAt)
        return Refuse(why, "cabinet size does not fit the file");
    // A 1500-byte package with a 1000-byte cabinet must name offset 1000 and size 500; a gap, an
    // overlap or bytes after the signature are refused.
    if (out.signatureOffset != out.cabinetBytes || out.signatureBytes == 0 ||
        out.signatureBytes > kMaxSignatureBytes ||
        p.size() - out.cabinetBytes != out.signatureBytes)
        return Refuse(why, "the signature does not follow the cabinet exactly");
    if (out.firstFileOffset != kFileAt) return Refuse(why, "file entry not after the folder");
    return true;
}

// `cab` is the cabinet without the signature and at least 84 bytes long, which ReadHeader has
// established.
bool ReadFolderAndFile(std::span<const std::uint8_t> cab, CabinetLayout& out, std::string* why) {
    out.dataOffset = *ReadU32(cab, kFolderAt);
    out.dataBlocks = static_cast<std::uint16_t>(*ReadU16(cab, kFolderAt + 4));
    if (*ReadU16(cab, kFolderAt + 6) != kCompressMsZip) return Refuse(why, "not MSZIP");
    if (out.dataBlocks == 0 || out.dataBlocks > kMaxDataBlocks)
        return Refuse(why, "unexpected number of data blocks");

    out.fileBytes = *ReadU32(cab, kFileAt);
    if (*ReadU32(cab, kFileAt + 4) != 0 || *ReadU16(cab, kFileAt + 8) != 0)
        return Refuse(why, "file not at the start of the folder");
    if (out.fileBytes > kMaxSetupXmlBytes) return Refuse(why, "_setup.xml too big");
    // The search for the terminator stops at 256 bytes or at the cabinet's end, whichever comes
    // first. If the cabinet is just 84 bytes the range is empty and the name counts as not
    // terminated.
    const std::size_t limit = std::min(cab.size(), kFileNameAt + kMaxNameBytes);
    const auto nameEnd =
        std::find(cab.begin() + kFileNameAt, cab.begin() + static_cast<std::ptrdiff_t>(limit),
                  std::uint8_t{0});
    if (nameEnd == cab.begin() + static_cast<std::ptrdiff_t>(limit))
        return Refuse(why, "file name not terminated");
    const std::string_view name(reinterpret_cast<const char*>(cab.data()) + kFileNameAt,
                                static_cast<std::size_t>(nameEnd - (cab.begin() + kFileNameAt)));
    if (!SameNameNoCase(name, kSetupXml)) return Refuse(why, "the file is not _setup.xml");
    // The ten characters of _setup.xml start at 84, so the terminator is at 94 and the data must
    // start at 95.
    const auto afterName = static_cast<std::uint32_t>(nameEnd - cab.begin()) + 1;
    if (out.dataOffset != afterName) return Refuse(why, "data does not follow the file entry");
    return true;
}

// Walks the blocks by their headers without unpacking them. The packed sizes must lead exactly to
// the cabinet's end and the unpacked sizes must add up to the file's size.
bool ReadDataBlocks(std::span<const std::uint8_t> cab, const CabinetLayout& layout,
                    std::string* why) {
    std::size_t at = layout.dataOffset;
    std::uint64_t uncompressed = 0;
    for (std::uint32_t i = 0; i < layout.dataBlocks; ++i) {
        // A block header is 8 bytes: a checksum, which is not looked at here, then the packed and
        // unpacked sizes.
        const auto packed = ReadU16(cab, at + 4);
        const auto unpacked = ReadU16(cab, at + 6);
        if (!packed || !unpacked) return Refuse(why, "data block header cut short");
        if (*packed == 0 || *packed > kMaxBlockBytes || *unpacked > 32768)
            return Refuse(why, "data block of impossible size");
        at += 8;
        // Both size fields were read, so `at` + 8 was still inside the cabinet and this
        // subtraction cannot wrap.
        if (cab.size() - at < *packed) return Refuse(why, "data block cut short");
        at += *packed;
        uncompressed += *unpacked;
    }
    if (at != cab.size()) return Refuse(why, "bytes after the last data block");
    // A file of 40000 bytes passes with blocks of 32768 and 7232, for example.
    if (uncompressed != layout.fileBytes) return Refuse(why, "data blocks do not hold the file");
    return true;
}

}  // namespace

std::optional<CabinetLayout> ReadCabinetLayout(std::span<const std::uint8_t> package,
                                               std::string* why) {
    CabinetLayout layout;
    if (!ReadHeader(package, layout, why)) return std::nullopt;
    // From here on the signature is out of reach, so no block can extend into it.
    const auto cabinet = package.first(layout.cabinetBytes);
    // ReadFolderAndFile has to run first, since it sets the dataOffset and dataBlocks that
    // ReadDataBlocks starts from.
    if (!ReadFolderAndFile(cabinet, layout, why) || !ReadDataBlocks(cabinet, layout, why))
        return std::nullopt;
    return layout;
}

}  // namespace handheld::connmgr
