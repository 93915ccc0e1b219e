/*
 * Reads the phone status from the handheld's registry and reports the SIM as ready when it is
 * neither absent nor locked. A key or value that cannot be read counts as not ready.
 */
#include <kelvo/link/probes.h>
#include <kelvo/link/rapi.h>
#include <kelvo/link/scoped_remote.h>

#include <array>

namespace kelvo::link {
namespace {

constexpr std::u16string_view kPhoneStateKey = u"\\System\\State\\Phone";
constexpr std::u16string_view kPhoneStatusValue = u"Status";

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
    // Put together from the lowest byte up, so the host's byte order does not matter: 01 02 00 00
    // gives 0x0201.
    const std::uint32_t status = static_cast<std::uint32_t>(buffer[0]) |
                                 (static_cast<std::uint32_t>(buffer[1]) << 8) |
                                 (static_cast<std::uint32_t>(buffer[2]) << 16) |
                                 (static_cast<std::uint32_t>(buffer[3]) << 24);
    return (status & kPhoneStatusNoSim) == 0 && (status & kPhoneStatusSimLocked) == 0;
}

}  // namespace kelvo::link
