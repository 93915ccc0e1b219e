/*
 * Turns contact records into one JSON array, built up in a single string. ContactsToJson walks the
 * records and sends texts through AppendJsonString, dates through AppendNumber and binary property
 * values through Base64. The two Append helpers write at the end of the string they are given, so
 * the order of the calls is the order of the output.
 */
#include "handheld/pim/contacts_json.h"

#include <array>
#include <charconv>

#include "handheld/core/text.h"

namespace handheld::pim {

void AppendJsonString(std::string& out, std::u16string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : ToUtf8(text)) {
        // Compared as unsigned, since a plain char may be signed: the bytes of "é" would then be
        // negative, fall below 0x20 and be escaped one by one.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[byte >> 4]);
                    out.push_back(kHex[byte & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

std::string Base64(std::span<const std::uint8_t> bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (left > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (left > 2) group |= bytes[i + 2];
        out.push_back(kAlphabet[(group >> 18) & 63]);
        out.push_back(kAlphabet[(group >> 12) & 63]);
        // Missing bytes count as zero bits and show as padding: the single byte 0x4D gives "TQ==",
        // and 0x4D 0x61 gives "TWE=".
        out.push_back(left > 1 ? kAlphabet[(group >> 6) & 63] : '=');
        out.push_back(left > 2 ? kAlphabet[group & 63] : '=');
    }
    return out;
}

namespace {

void AppendNumber(std::string& out, double value) {
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // The shortest text that reads back to the same double, 21916.0 as "21916"; if the conversion
    // fails, the range is empty and nothing is appended.
    out.append(buffer.data(), ec == std::errc() ? end : buffer.data());
}

}  // namespace

std::string ContactsToJson(std::span<const ContactRecord> contacts) {
    std::string out = "[";
    bool firstContact = true;
    for (const ContactRecord& contact : contacts) {
        out += firstContact ? "\n  " : ",\n  ";
        firstContact = false;
        out += "{\"texts\": [";
        // Text k lands at array index k - 1, so an unset text needs its null to keep later ones in
        // place. A text that is set but empty comes out as "".
        for (std::size_t k = 1; k <= kTextCount; ++k) {
            if (k > 1) out += ", ";
            if (const auto& text = contact.text(k)) {
                AppendJsonString(out, *text);
            } else {
                out += "null";
            }
        }
        out += "], \"dates\": [";
        // A date equal to kNoDate is written as that number, not as null.
        AppendNumber(out, contact.dates[0]);
        out += ", ";
        AppendNumber(out, contact.dates[1]);
        out += "], \"item\": " + std::to_string(contact.oid) + ", \"properties\": {";
        bool firstProperty = true;
        for (const auto& [id, data] : contact.properties) {
            if (!firstProperty) out += ", ";
            firstProperty = false;
            out += '"';
            out += FormatPropertyId(id);
            out += "\": ";
            if (const auto* text = std::get_if<std::u16string>(&data)) {
                AppendJsonString(out, *text);
            } else {
                out +=
                    "{\"stream\": \"" + Base64(std::get<std::vector<std::uint8_t>>(data)) + "\"}";
            }
        }
        out += "}}";
    }
    out += contacts.empty() ? "]\n" : "\n]\n";
    return out;
}

}  // namespace handheld::pim
