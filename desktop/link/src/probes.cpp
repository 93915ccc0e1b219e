#include <kelvo/link/probes.h>
#include <kelvo/link/rapi.h>
#include <kelvo/link/scoped_remote.h>

#include <array>
#include <fstream>

namespace kelvo::link {
namespace {

constexpr std::u16string_view kPhoneStateKey = u"\\System\\State\\Phone";
constexpr std::u16string_view kPhoneStatusValue = u"Status";
// "DEV:" as four UTF-16LE code units.
constexpr std::array<char, 8> kDeviceTag = {'D', 0, 'E', 0, 'V', 0, ':', 0};

std::uint32_t LittleEndian32(const std::array<char, 4>& bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

// The next 4 bytes as a number; 0 when the file ends before all four.
std::uint32_t ReadU32(std::ifstream& file) {
    std::array<char, 4> bytes{};
    if (!file.read(bytes.data(), bytes.size())) return 0;
    return LittleEndian32(bytes);
}

}  // namespace

bool IsSimReady() {
    ScopedCeKey key;
    if (CeRegOpenKeyEx(HKEY_LOCAL_MACHINE, kPhoneStateKey, key.out()) != ERROR_SUCCESS)
        return false;
    std::array<std::uint8_t, 4> buffer{};
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
    if (CeRegQueryValueEx(key.get(), kPhoneStatusValue, nullptr, buffer.data(), &size) !=
        ERROR_SUCCESS)
        return false;
    const std::uint32_t status = static_cast<std::uint32_t>(buffer[0]) |
                                 (static_cast<std::uint32_t>(buffer[1]) << 8) |
                                 (static_cast<std::uint32_t>(buffer[2]) << 16) |
                                 (static_cast<std::uint32_t>(buffer[3]) << 24);
    return (status & kPhoneStatusNoSim) == 0 && (status & kPhoneStatusSimLocked) == 0;
}

BackupCounts ReadBackupCounts(const std::filesystem::path& path) {
    BackupCounts counts;
    std::ifstream file(path, std::ios::binary);
    if (!file) return counts;
    const std::uint32_t total = ReadU32(file);
    std::uint32_t handheld = 0;
    std::array<char, 8> tag{};
    if (file.read(tag.data(), tag.size()) && tag == kDeviceTag) handheld = ReadU32(file);
    // Counts are signed 32-bit on the pages; the difference wraps like them.
    counts.handheld = static_cast<std::int32_t>(handheld);
    counts.sim = static_cast<std::int32_t>(total - handheld);
    return counts;
}

}  // namespace kelvo::link
