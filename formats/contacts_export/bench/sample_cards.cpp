/*
 * Builds a made-up contact from its number alone, so that a number gives the same record on every
 * run and timings stay comparable.
 */
#include "kelvo/contacts_export/bench/sample_cards.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo::contacts_export::bench {
namespace {

// Widens char by char, which is right for ASCII only.
std::u16string Text(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

backupfile::DeviceContactRecord SampleCard(std::size_t i, bool mixed) {
    // Built on the first call and copied into the cards that take it: 8 opening bytes and 4088 of
    // filler.
    static const std::vector<std::uint8_t> picture = [] {
        std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        bytes.resize(4096, 0x5A);
        return bytes;
    }();
    backupfile::DeviceContactRecord r;
    const std::string n = std::to_string(i);
    r.texts[1] = Text("Contact");
    r.texts[3] = Text("Number " + n);
    r.texts[24] = Text("Number " + n + ", Contact");
    r.texts[10] = Text("+1 555 " + n);
    r.texts[11] = Text("+1 556 " + n);
    r.texts[25] = Text(n + " Main Street");
    if (!mixed) return r;
    r.texts[6] = Text("Company " + n);
    r.texts[20] = Text("contact" + n + "@example.com");
    r.texts[26] = Text("Springfield");
    r.texts[28] = Text("12345");
    r.texts[47] = Text("Met at the fair; prefers calls in the morning, " + n);
    // The remainder keeps dates from 30000 to 38999: contact 7 gets 30007, contact 9002 gets
    // 30002.
    if (i % 7 == 0) r.firstDate = 30000.0 + static_cast<double>(i % 9000);
    if (i % 10 == 0) r.extended[1] = {true, {}, picture};
    r.itemValue = static_cast<std::uint32_t>(i + 1);
    return r;
}

}  // namespace kelvo::contacts_export::bench
