/*
 * Converts GUIDs between their hexadecimal text and the Guid structure. Parsing checks the overall
 * length and the dashes first, so the fixed offsets used afterwards stay inside the text, and any
 * bad group gives nullopt. Formatting writes upper case with braces, a form the parser accepts
 * back.
 */
#include "handheld/pim/guid.h"

#include <charconv>

namespace handheld::pim {

namespace {

// The length check refuses short groups, and the end-pointer check refuses a group that only
// starts with hex digits, such as "12G4".
template <typename T>
bool ParseHex(std::string_view text, T& out) {
    if (text.size() != sizeof(T) * 2) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc() && ptr == text.data() + text.size();
}

void AppendHex(std::string& out, std::uint64_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back(kHex[(value >> shift) & 0xFu]);
}

}  // namespace

std::optional<Guid> ParseGuid(std::string_view text) {
    // Braces are optional but must come as a pair; a lone one fails the length check below.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-') {
        return std::nullopt;
    }
    Guid guid;
    std::uint16_t clockSeq = 0;
    if (!ParseHex(text.substr(0, 8), guid.data1) || !ParseHex(text.substr(9, 4), guid.data2) ||
        !ParseHex(text.substr(14, 4), guid.data3) || !ParseHex(text.substr(19, 4), clockSeq)) {
        return std::nullopt;
    }
    // The fourth group is read as one number, then stored high byte first: "C000" gives C0, 00.
    guid.data4[0] = static_cast<std::uint8_t>(clockSeq >> 8);
    guid.data4[1] = static_cast<std::uint8_t>(clockSeq & 0xFFu);
    for (std::size_t i = 0; i < 6; ++i) {
        if (!ParseHex(text.substr(24 + 2 * i, 2), guid.data4[2 + i])) return std::nullopt;
    }
    return guid;
}

std::string FormatGuid(const Guid& guid) {
    std::string out = "{";
    AppendHex(out, guid.data1, 8);
    out += '-';
    AppendHex(out, guid.data2, 4);
    out += '-';
    AppendHex(out, guid.data3, 4);
    out += '-';
    AppendHex(out, guid.data4[0], 2);
    AppendHex(out, guid.data4[1], 2);
    out += '-';
    for (std::size_t i = 2; i < 8; ++i) AppendHex(out, guid.data4[i], 2);
    return out + "}";
}

}  // namespace handheld::pim
