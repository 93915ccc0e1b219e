// The RAS phone book of the emulated handheld: one entry per subkey of
// HKEY_CURRENT_USER "Comm\RasBook". The calls keep the platform's shape so
// the agent can use them as it would on a real phone.
#pragma once

#include <cstdint>
#include <string_view>

namespace handheld {
class Registry;
}

namespace handheld::connmgr {

inline constexpr std::uint32_t RAS_MaxEntryName = 20;
inline constexpr std::uint32_t ERROR_BUFFER_TOO_SMALL = 603;
inline constexpr std::uint32_t ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
inline constexpr std::uint32_t ERROR_INVALID_SIZE = 632;

// One record of the enumeration: a size field (48) and the entry name.
struct RASENTRYNAME {
    std::uint32_t dwSize;
    char16_t szEntryName[RAS_MaxEntryName + 1];
};
static_assert(sizeof(RASENTRYNAME) == 48, "the platform's record is 48 bytes");

inline constexpr char16_t kRasBookKey[] = u"Comm\\RasBook";

}  // namespace handheld::connmgr
