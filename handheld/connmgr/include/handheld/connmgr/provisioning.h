// The "wap-provisioningdoc" of a package, turned into the registry writes
// that apply it. The document is untrusted: only the characteristics below
// are understood, every name is checked, and a document that holds anything
// else is refused whole, so it changes nothing.
//
//   CM_GPRSEntries\<entry>   RAS entry HKCU "Comm\RasBook\<entry>" and the
//                            connection "...{7C4B7A38-...}\Connections\<entry>";
//                            "DevSpecificCellular" parms go to both.
//   CM_ProxyEntries\<name>   HKLM "...Providers\{EF097F4C-...}\<name>"
//   CM_Networks\<name>       HKLM "Comm\ConnMgr\Destinations\<name>"
//   CM_Planner\<name>        HKLM "Comm\ConnMgr\Planner\<name>"
//   Registry\<HKLM|HKCU\path>  that key, parms typed by "datatype"
//                            ("string", the default, or "integer").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace handheld::connmgr {

struct RegistryWrite {
    std::uint32_t hive = 0;                   // HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER
    std::u16string key;                       // path below the hive, parts checked
    std::optional<std::u16string> valueName;  // none: only make the key
    std::uint32_t type = 0;                   // REG_SZ or REG_DWORD
    std::vector<std::uint8_t> data;           // the platform's layout of that type

    bool operator==(const RegistryWrite&) const = default;
};

inline constexpr std::size_t kMaxRegistryWrites = 4096;
inline constexpr std::size_t kMaxNameChars = 255;
inline constexpr std::size_t kMaxValueChars = 4096;

// Empty, with a short reason in `why`, when the document is malformed or
// holds anything not understood.
std::optional<std::vector<RegistryWrite>> ParseProvisioningDocument(
    std::span<const std::uint8_t> xml, std::string* why = nullptr);

}  // namespace handheld::connmgr
