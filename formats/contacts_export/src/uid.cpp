/*
 * Makes a UID for each contact out of its own data, so the same book and sections give the same
 * UIDs again. A device record is known by its item value or else by a hash of its texts, a SIM
 * entry by a hash of name and number. The kind and 48 bits form a key, and Seen() counts how often
 * that key came before. One UidMaker has to serve a whole run, and the order of the records
 * decides which of several equal ones gets which count.
 */
#include "kelvo/contacts_export/uid.h"

#include <cstdint>
#include <utility>

namespace kelvo::contacts_export {
namespace {

// What a UID is made from: how the contact is known, and 48 bits of it.
enum class UidKind : unsigned { DeviceItem = 1, DeviceContents = 2, SimContents = 3 };

struct Fnv {
    std::uint64_t hash = 14695981039346656037ULL;
    void Add(std::u16string_view text) {
        for (const char16_t unit : text) {
            // Low byte first, then high byte, by arithmetic: the hash doesn't depend on the
            // machine's byte order.
            hash = (hash ^ (unit & 0xFFu)) * 1099511628211ULL;
            hash = (hash ^ (unit >> 8)) * 1099511628211ULL;
        }
        // A separator, so that "ab"+"c" and "a"+"bc" differ.
        hash = (hash ^ 0x1Fu) * 1099511628211ULL;
    }
};

// A UUID of version 8 (RFC 9562: the layout is the maker's own):
// "kelvo" and the kind, the duplicate count, the 48 bits.
std::string Uuid(UidKind kind, std::uint64_t bits, std::uint32_t duplicate) {
    std::string text = "urn:uuid:6b656c76-6f00-8000-8000-000000000000";
    // Lower-case hex digits, right-aligned in the zeros that end at `end`.
    const auto put = [&text](std::size_t end, std::uint64_t value, int digits) {
        for (int i = 1; i <= digits; ++i, value >>= 4)
            text[end - static_cast<std::size_t>(i)] = "0123456789abcdef"[value & 0xFu];
    };
    // The digits go around the fixed "8" that opens the third and the fourth group. The count is
    // split 12 bits and 12 bits, so a count of 1 ends the fourth group in "8001".
    put(22, static_cast<unsigned>(kind) & 0xFFu, 2);
    put(27, (duplicate >> 12) & 0xFFFu, 3);
    put(32, duplicate & 0xFFFu, 3);
    put(45, bits & 0xFFFFFFFFFFFFULL, 12);
    return text;
}

}  // namespace

std::vector<std::string> ContactUids(const ContactBook& book, Sections sections) {
    std::vector<std::string> uids;
    UidMaker maker;
    if (sections.device)
        for (const auto& record : book.device) uids.push_back(maker.Next(record));
    if (sections.sim)
        for (const auto& entry : book.sim) uids.push_back(maker.Next(entry));
    return uids;
}

std::uint32_t UidMaker::Seen(std::uint64_t key) {
    // The table is kept at most half full, so every probe meets its key or an empty slot. Sizes
    // double from 1024 and stay powers of two, which the mask relies on.
    if (2 * (used_ + 1) > keys_.size()) {
        std::vector<std::uint64_t> old(keys_.size() < 1024 ? 1024 : 2 * keys_.size());
        old.swap(keys_);
        for (const std::uint64_t each : old) {
            // Zero marks an empty slot. No key is zero, as the kind above bit 48 is at least 1.
            if (each == 0) continue;
            std::size_t at =
                static_cast<std::size_t>(each * 0x9E3779B97F4A7C15ULL) & (keys_.size() - 1);
            while (keys_[at] != 0) at = (at + 1) & (keys_.size() - 1);
            keys_[at] = each;
        }
    }
    std::size_t at = static_cast<std::size_t>(key * 0x9E3779B97F4A7C15ULL) & (keys_.size() - 1);
    while (keys_[at] != 0 && keys_[at] != key) at = (at + 1) & (keys_.size() - 1);
    if (keys_[at] == 0) {
        keys_[at] = key;
        ++used_;
        return 0;
    }
    // Only repeated keys get an entry here: the first sighting returned 0, the second returns 1.
    return ++again_[key];
}

std::string UidMaker::Next(const backupfile::DeviceContactRecord& record) {
    UidKind kind = UidKind::DeviceItem;
    std::uint64_t bits = record.itemValue;
    if (record.itemValue == 0) {
        Fnv fnv;
        for (const std::u16string& text : record.texts) fnv.Add(text);
        kind = UidKind::DeviceContents;
        bits = fnv.hash;
    }
    // Cut before the key is made: two values alike in their low 48 bits share a key and are told
    // apart by the count.
    bits &= 0xFFFFFFFFFFFFULL;
    return Uuid(kind, bits, Seen(std::uint64_t{static_cast<unsigned>(kind)} << 48 | bits));
}

std::string UidMaker::Next(const backupfile::SimEntryRecord& entry) {
    Fnv fnv;
    fnv.Add(entry.name);
    fnv.Add(entry.number);
    const std::uint64_t bits = fnv.hash & 0xFFFFFFFFFFFFULL;
    return Uuid(UidKind::SimContents, bits,
                Seen(std::uint64_t{static_cast<unsigned>(UidKind::SimContents)} << 48 | bits));
}

}  // namespace kelvo::contacts_export
