// The provisioning package's cabinet: its layout, checked byte by byte, and
// the unpacking of its one "_setup.xml".
//
// A package is an "MSCF" 1.3 cabinet with one folder and one file, MSZIP
// compressed, whose 20-byte header reserve locates a PKCS #7 signature that
// follows the cabinet's last byte. Anything else is refused: the signature
// does not cover every header byte, so the uncovered ones must hold exactly
// what a signed cabinet holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace handheld::connmgr {

// Packages are small; anything bigger is not one of ours.
inline constexpr std::size_t kMaxPackageBytes = 1024 * 1024;
inline constexpr std::uint32_t kMaxSetupXmlBytes = 256 * 1024;

struct CabinetLayout {
    std::uint32_t cabinetBytes = 0;     // cbCabinet: where the signature starts
    std::uint32_t signatureOffset = 0;  // == cabinetBytes
    std::uint32_t signatureBytes = 0;   // up to the end of the file
    std::uint32_t folderCount = 0;      // 1
    std::uint32_t firstFileOffset = 0;  // coffFiles
    std::uint32_t dataOffset = 0;       // the folder's first data block
    std::uint16_t dataBlocks = 0;
    std::uint32_t fileBytes = 0;  // uncompressed size of "_setup.xml"
};

// Checks the layout of a whole package (cabinet and signature). Empty with
// a short reason in `why` when it is not a package.
std::optional<CabinetLayout> ReadCabinetLayout(std::span<const std::uint8_t> package,
                                               std::string* why = nullptr);

// Unpacks "_setup.xml" from a package whose layout was read (MSZIP, with
// the blocks' checksums checked). Empty when the data is damaged.
std::optional<std::vector<std::uint8_t>> ExtractSetupXml(std::span<const std::uint8_t> package,
                                                         const CabinetLayout& layout,
                                                         std::string* why = nullptr);

}  // namespace handheld::connmgr
