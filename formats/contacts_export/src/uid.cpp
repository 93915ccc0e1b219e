#include "kelvo/contacts_export/uid.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>

namespace kelvo::contacts_export {
namespace {

// What a UID is made from: how the contact is known, and 48 bits of it.
enum class UidKind : unsigned { DeviceItem = 1, DeviceContents = 2, SimContents = 3 };

struct Fnv {
    std::uint64_t hash = 14695981039346656037ULL;
    void Add(std::u16string_view text) {
        for (const char16_t unit : text) {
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
    char text[64];
    std::snprintf(text, sizeof text, "urn:uuid:6b656c76-6f%02x-8%03x-8%03x-%012llx",
                  static_cast<unsigned>(kind), static_cast<unsigned>((duplicate >> 12) & 0xFFFu),
                  static_cast<unsigned>(duplicate & 0xFFFu),
                  static_cast<unsigned long long>(bits & 0xFFFFFFFFFFFFULL));
    return text;
}

}  // namespace

std::vector<std::string> ContactUids(const ContactBook& book, Sections sections) {
    std::vector<std::string> uids;
    std::map<std::pair<UidKind, std::uint64_t>, std::uint32_t> seen;
    auto add = [&](UidKind kind, std::uint64_t bits) {
        const std::uint32_t duplicate = seen[{kind, bits}]++;
        uids.push_back(Uuid(kind, bits, duplicate));
    };
    if (sections.device) {
        for (const auto& record : book.device) {
            if (record.itemValue != 0) {
                add(UidKind::DeviceItem, record.itemValue);
                continue;
            }
            Fnv fnv;
            for (const std::u16string& text : record.texts) fnv.Add(text);
            add(UidKind::DeviceContents, fnv.hash);
        }
    }
    if (sections.sim) {
        for (const auto& entry : book.sim) {
            Fnv fnv;
            fnv.Add(entry.name);
            fnv.Add(entry.number);
            add(UidKind::SimContents, fnv.hash);
        }
    }
    return uids;
}

}  // namespace kelvo::contacts_export
