/*
 * Lists and deletes phone book entries, which are the subkeys of kRasBookKey in the current user's
 * hive. Both methods open that key afresh on each call, so they work on the registry's present
 * state and keep no list between calls.
 */
#include "handheld/connmgr/phone_book.h"

#include <algorithm>
#include <string>
#include <vector>

#include "handheld/core/registry.h"
#include "handheld/core/win32.h"

namespace handheld::connmgr {

// A caller can pass a size of 0 to learn the size needed, then call again with a buffer: two
// entries need 96 bytes.
std::uint32_t RasPhoneBook::EnumEntries(RASENTRYNAME* entries, std::uint32_t* bytes,
                                        std::uint32_t* count) {
    if (!bytes || !count || (*bytes > 0 && !entries)) return ERROR_INVALID_PARAMETER;
    if (*bytes >= sizeof(RASENTRYNAME) && entries[0].dwSize != sizeof(RASENTRYNAME))
        return ERROR_INVALID_SIZE;

    std::vector<std::u16string> names;
    RegKey book;
    // A missing phone book key is not an error; it reads as zero entries.
    if (registry_.OpenKey(HKEY_CURRENT_USER, kRasBookKey, book) == ERROR_SUCCESS) {
        std::u16string name;
        for (std::uint32_t i = 0; book.EnumKey(i, name) == ERROR_SUCCESS; ++i)
            if (!name.empty() && name.size() <= RAS_MaxEntryName) names.push_back(name);
    }
    const auto needed = static_cast<std::uint32_t>(names.size() * sizeof(RASENTRYNAME));
    *count = static_cast<std::uint32_t>(names.size());
    if (*bytes < needed) {
        *bytes = needed;
        return ERROR_BUFFER_TOO_SMALL;
    }
    *bytes = needed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        RASENTRYNAME& record = entries[i];
        // Zeroing the record also terminates the name, which fills at most 20 of the 21
        // characters.
        record = RASENTRYNAME{};
        record.dwSize = sizeof(RASENTRYNAME);
        std::copy(names[i].begin(), names[i].end(), record.szEntryName);
    }
    return ERROR_SUCCESS;
}

std::uint32_t RasPhoneBook::DeleteEntry(std::u16string_view name) {
    // A backslash would turn the name into a path below an entry.
    if (name.empty() || name.size() > RAS_MaxEntryName || name.find(u'\\') != name.npos)
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    RegKey book;
    if (registry_.OpenKey(HKEY_CURRENT_USER, kRasBookKey, book) != ERROR_SUCCESS)
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    const std::uint32_t result = book.DeleteKeyTree(name);
    if (result == ERROR_FILE_NOT_FOUND) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    return result;
}

}  // namespace handheld::connmgr
