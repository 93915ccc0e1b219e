/*
 * Maps contact field names to schema numbers and extended property names or hex spellings to
 * identifiers, and formats identifiers back to text. Lookups scan the header's constant tables and
 * keep no state. FormatPropertyId's output parses back through ExtendedPropertyByName.
 */
#include "handheld/pim/contact_fields.h"

#include <charconv>

namespace handheld::pim {

namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            // ASCII letter cases lie 32 apart; other bytes must match exactly, whatever the
            // locale.
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<std::size_t> TextFieldByName(std::string_view name) {
    for (std::size_t i = 0; i < kTextNames.size(); ++i) {
        if (kTextNames[i] == name) return i + 1;
    }
    for (std::size_t i = 0; i < kTextNames.size(); ++i) {
        if (EqualsIgnoringAsciiCase(kTextNames[i], name)) return i + 1;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ExtendedPropertyByName(std::string_view name) {
    for (const auto& property : kExtendedProperties) {
        if (EqualsIgnoringAsciiCase(property.name, name)) return property.id;
    }
    // Needs all eight digits, so "0xA8001F" is refused; the identifier need not be in the table.
    if (name.size() == 10 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        std::uint32_t id = 0;
        const auto* begin = name.data() + 2;
        const auto* end = name.data() + name.size();
        const auto [ptr, ec] = std::from_chars(begin, end, id, 16);
        // Parsing "0x00A8001G" succeeds but stops at G; the end check rejects it.
        if (ec == std::errc() && ptr == end) return id;
    }
    return std::nullopt;
}

std::string FormatPropertyId(std::uint32_t id) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "0x";
    // Highest digit first, keeping leading zeros.
    for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kHex[(id >> shift) & 0xFu]);
    return out;
}

}  // namespace handheld::pim
