// RAS phone book calls over the handheld's registry (entries are the
// subkeys of HKEY_CURRENT_USER "Comm\RasBook").
#pragma once

#include <cstdint>
#include <string_view>

#include "handheld/connmgr/ras.h"

namespace handheld::connmgr {

class RasPhoneBook {
public:
    explicit RasPhoneBook(Registry& registry) : registry_(registry) {}

    // Fills `entries` (room of `*bytes` bytes, first record's dwSize set to
    // 48) with one record per entry. ERROR_BUFFER_TOO_SMALL with the room
    // needed in `*bytes`; ERROR_INVALID_SIZE when dwSize is not 48. Names
    // longer than a record holds are not listed.
    std::uint32_t EnumEntries(RASENTRYNAME* entries, std::uint32_t* bytes, std::uint32_t* count);
    // ERROR_CANNOT_FIND_PHONEBOOK_ENTRY when there is no such entry.
    std::uint32_t DeleteEntry(std::u16string_view name);

private:
    Registry& registry_;
};

}  // namespace handheld::connmgr
