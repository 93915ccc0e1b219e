/*
 * Deletes connection settings in three passes that do not depend on each other: phone-book entries
 * with the registry subkeys of the same name, destinations whose identifier is not on the kept
 * list, and the subkeys of the proxy provider. A pass that cannot open or list its place ends
 * quietly, and the caller gets no result. The two registry walks delete while they enumerate, so
 * they rely on later subkeys moving up by one after a deletion.
 */
#include <kelvo/agent/network/network_platform.h>
#include <kelvo/agent/network/network_settings.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "handheld/core/text.h"
#include "handheld/core/win32.h"
#include "network_places.h"

namespace kelvo::agent {
namespace {

using handheld::connmgr::RASENTRYNAME;

constexpr std::uint32_t kRecordSize = sizeof(RASENTRYNAME);
// Longest subkey name taken; the name buffers add one unit for the terminating zero.
constexpr std::uint32_t kSubKeyRoom = 1000;  // code units
constexpr std::uint32_t kDestIdRoom = 2000;  // bytes

// Deletes `name` under the key at `path`; a key that cannot be opened is passed over.
void DeleteSubKeyOf(NetworkPlatform& platform, std::uint32_t root, std::u16string_view path,
                    std::u16string_view name) {
    KeyHandle key = 0;
    if (platform.RegOpenKeyEx(root, path, &key) != handheld::ERROR_SUCCESS) return;
    // The status is ignored, since an entry need not have a subkey in each place.
    platform.RegDeleteKey(key, name);
    platform.RegCloseKey(key);
}

// The search stops at the array's end, so a name that fills it without a zero is still bounded.
// The view points into `record` and is valid only as long as that is.
std::u16string_view NameOf(const RASENTRYNAME& record) {
    const char16_t* begin = record.szEntryName;
    const char16_t* end = std::find(begin, begin + std::size(record.szEntryName), u'\0');
    return {begin, static_cast<std::size_t>(end - begin)};
}

void RemoveRasEntries(NetworkPlatform& platform) {
    // Records live in a vector of whole records so the room stays aligned.
    std::vector<RASENTRYNAME> room(1);
    // RAS takes the structure size from the first record, so it must be set before each call, and
    // again after assign() has cleared the records.
    room[0].dwSize = kRecordSize;
    std::uint32_t bytes = kRecordSize;
    std::uint32_t count = 0;
    std::uint32_t result = platform.RasEnumEntries(room.data(), &bytes, &count);
    if (result == handheld::connmgr::ERROR_BUFFER_TOO_SMALL) {
        // Rounds up to whole records: were a record 50 bytes, 120 bytes needed would give (120 +
        // 49) / 50 = 3.
        const std::size_t records =
            (static_cast<std::size_t>(bytes) + kRecordSize - 1) / kRecordSize;
        room.assign(std::max<std::size_t>(records, 1), RASENTRYNAME{});
        room[0].dwSize = kRecordSize;
        count = 0;
        result = platform.RasEnumEntries(room.data(), &bytes, &count);
    }
    // There is no third attempt: if the list does not fit the second time either, no entry is
    // removed.
    if (result != handheld::ERROR_SUCCESS) return;

    // Keeps the loop inside the room whatever count was reported.
    const std::size_t returned = std::min<std::size_t>(count, room.size());
    for (std::size_t i = 0; i < returned; ++i) {
        // The names come from the finished list, so deleting entries does not shift the ones still
        // to come.
        const std::u16string name(NameOf(room[i]));
        if (!name.empty() && name.front() == u'`') continue;  // the user's own entries
        platform.RasDeleteEntry(name);
        DeleteSubKeyOf(platform, handheld::HKEY_CURRENT_USER, places::kRasBook, name);
        DeleteSubKeyOf(platform, handheld::HKEY_LOCAL_MACHINE, places::kGprsConnections, name);
    }
}

bool IsKeptDestination(std::u16string_view destId) {
    return std::any_of(
        std::begin(places::kKeptDestinations), std::end(places::kKeptDestinations),
        [&](std::u16string_view kept) { return handheld::EqualsNoCase(kept, destId); });
}

// Reads "DestId" into `destId`; a missing or non-text value reads as empty.
void ReadDestId(NetworkPlatform& platform, KeyHandle destination, std::u16string& destId) {
    // Two zeroed bytes more than the query is told of, so a value that fills the room is still
    // followed by a zero unit.
    std::array<std::uint8_t, kDestIdRoom + 2> data{};
    std::uint32_t type = 0;
    std::uint32_t bytes = kDestIdRoom;
    if (platform.RegQueryValueEx(destination, u"DestId", &type, data.data(), &bytes) !=
            handheld::ERROR_SUCCESS ||
        type != handheld::REG_SZ) {
        destId.clear();
        return;
    }
    bytes = std::min(bytes, kDestIdRoom);
    // Text ends at its first zero, so the stored terminator does not spoil the comparison: a
    // 38-character identifier stored in 78 bytes gives 39 units and is cut to 38. An odd last byte
    // is dropped.
    std::u16string text(bytes / 2, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * 2);
    text.erase(std::find(text.begin(), text.end(), u'\0'), text.end());
    destId = std::move(text);
}

void RemoveDestinations(NetworkPlatform& platform) {
    KeyHandle destinations = 0;
    if (platform.RegOpenKeyEx(handheld::HKEY_LOCAL_MACHINE, places::kDestinations, &destinations) !=
        handheld::ERROR_SUCCESS)
        return;
    // A subkey that cannot be opened is judged by the identifier read last.
    std::u16string destId;
    std::array<char16_t, kSubKeyRoom + 1> name{};
    std::uint32_t index = 0;
    for (;;) {
        // Reset for each call, because the call overwrites it with the name's length. After "Work"
        // it would be 4, too little room for a longer name.
        std::uint32_t chars = static_cast<std::uint32_t>(name.size());
        if (platform.RegEnumKeyEx(destinations, index, name.data(), &chars) !=
            handheld::ERROR_SUCCESS)
            break;
        const std::u16string subKey(name.data(), std::min<std::size_t>(chars, kSubKeyRoom));
        KeyHandle destination = 0;
        if (platform.RegOpenKeyEx(destinations, subKey, &destination) == handheld::ERROR_SUCCESS) {
            // An identifier that cannot be read comes back empty, which matches no kept one, so
            // that destination is deleted.
            ReadDestId(platform, destination, destId);
            platform.RegCloseKey(destination);
        }
        // The index moves only past a subkey that stays. With A, B and C at 0, 1 and 2, deleting A
        // brings B to 0, and moving on would skip it.
        if (IsKeptDestination(destId)) {
            ++index;
        } else if (platform.RegDeleteKey(destinations, subKey) != handheld::ERROR_SUCCESS) {
            ++index;  // the next subkey has not moved up
        }
    }
    platform.RegCloseKey(destinations);
}

void RemoveProxyEntries(NetworkPlatform& platform) {
    KeyHandle provider = 0;
    if (platform.RegOpenKeyEx(handheld::HKEY_LOCAL_MACHINE, places::kProxyProvider, &provider) !=
        handheld::ERROR_SUCCESS)
        return;
    std::array<char16_t, kSubKeyRoom + 1> name{};
    for (;;) {
        std::uint32_t chars = static_cast<std::uint32_t>(name.size());
        if (platform.RegEnumKeyEx(provider, 0, name.data(), &chars) != handheld::ERROR_SUCCESS)
            break;
        const std::u16string subKey(name.data(), std::min<std::size_t>(chars, kSubKeyRoom));
        // The walk always asks for index 0, so a subkey that cannot be deleted would come back
        // forever; the first failure ends it.
        if (platform.RegDeleteKey(provider, subKey) != handheld::ERROR_SUCCESS) break;
    }
    platform.RegCloseKey(provider);
}

}  // namespace

void RemoveOperatorConnections(NetworkPlatform& platform) {
    RemoveRasEntries(platform);
    RemoveDestinations(platform);
    RemoveProxyEntries(platform);
}

}  // namespace kelvo::agent
