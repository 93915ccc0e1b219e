/*
 * Writes the card's state, limits and entries as JSON text by appending to one string.
 * AppendString quotes and escapes the texts, while numbers go in as they are.
 */
#include "handheld/sim/sim_json.h"

#include "handheld/core/text.h"

namespace handheld::sim {

namespace {

void AppendString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : utf8) {
        // Where char is signed, the bytes of non-ASCII characters are negative and would pass for
        // control characters; as unsigned values they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            out += "\\u00";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

}  // namespace

std::string SimToJson(CardState state, const CardConfig& config,
                      std::span<const SimEntry> entries) {
    std::string out = "{\"state\": ";
    AppendString(out, CardStateName(state));
    out += ", \"places\": " + std::to_string(config.places) +
           ", \"maxText\": " + std::to_string(config.maxText) +
           ", \"maxAddress\": " + std::to_string(config.maxAddress) + ", \"entries\": [";
    bool first = true;
    for (const SimEntry& entry : entries) {
        // The comma goes before each entry but the first, so none trails the last.
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"place\": " + std::to_string(entry.place) + ", \"name\": ";
        AppendString(out, ToUtf8(entry.text));
        out += ", \"number\": ";
        AppendString(out, ToUtf8(entry.address));
        out += ", \"addressType\": " + std::to_string(entry.addressType) +
               ", \"numberingPlan\": " + std::to_string(entry.numberingPlan) + "}";
    }
    // An empty list closes on the same line, as "[]".
    out += entries.empty() ? "]}\n" : "\n]}\n";
    return out;
}

}  // namespace handheld::sim
