/*
 * Builds lists of SIM entries in memory, without touching a card. DemoSimEntries turns a fixed
 * table into entries and derives places and address types from it, while GeneratedSimEntries
 * computes names and numbers from a counter. Neither uses the clock or random values, so equal
 * arguments give equal lists.
 */
#include "handheld/sim/sim_demo.h"

#include <array>
#include <string>
#include <string_view>

#include "handheld/core/text.h"
#include "handheld/sim/sim_records.h"

namespace handheld::sim {

namespace {

struct DemoEntry {
    std::string_view name;
    std::string_view number;
};

// Names as people type them on a phone keypad: short, sometimes abbreviated.
constexpr std::array<DemoEntry, 40> kDemo = {{
    {"Mum", "+441632960001"},
    {"Dad mobile", "+441632960002"},
    {"Home", "01632960003"},
    {"José García", "+34600123456"},
    {"Núria Puig", "+34611222333"},
    {"François D.", "+33612345678"},
    {"Chloé", "+33698765432"},
    {"Jürgen Müller", "+4915112345678"},
    {"Åsa L.", "+46701234567"},
    {"Łukasz", "+48501234567"},
    {"Иван Петров", "+79161234567"},
    {"Мария", "+79031112233"},
    {"Ольга К.", "+79263334455"},
    {"Γιώργος", "+306944123456"},
    {"Ελένη Ν.", "+306977654321"},
    {"王伟", "+8613800138000"},
    {"李娜", "+8613912345678"},
    {"张敏 办公室", "+861058881234"},
    {"Taxi", "+441632960100"},
    {"Pizza Roma", "01632960101"},
    {"Dentist", "01632960102"},
    {"Office", "+442079460000"},
    {"Helpdesk", "+442079460001"},
    {"Voicemail", "901"},
    {"Emergency", "112"},
    {"Emily Smith", "+15550100123"},
    {"James O'Brien", "+15550100456"},
    {"Olivia J.", "+15550100789"},
    {"Liam W.", "+15550100321"},
    {"Grace", "+15550100654"},
    {"Henry Evans", "+15550100987"},
    {"Zoë", "+33611223344"},
    {"Renée B.", "+33622334455"},
    {"Miklós", "+36201234567"},
    {"Ömer Yılmaz", "+905321234567"},
    {"Inês C.", "+351912345678"},
    {"Sophia Brown", "+15550100111"},
    {"Noah T.", "+15550100222"},
    {"Gym", "01632960200"},
    {"Garage", "01632960201"},
}};

}  // namespace

std::vector<SimEntry> DemoSimEntries() {
    std::vector<SimEntry> entries;
    std::uint32_t place = 1;
    for (std::size_t i = 0; i < kDemo.size(); ++i) {
        // Skips one place before each of these entries: index 9 goes to place 11, 22 to 25 and 31
        // to 35. The 40 entries thus cover places 1 to 43 with 10, 24 and 34 empty. Inserting a
        // row in kDemo shifts the places after it.
        if (i == 9 || i == 22 || i == 31) ++place;  // places freed by deleted entries
        const std::string_view number = kDemo[i].number;
        // Numbers without a leading plus, short ones such as "112" included, are marked national.
        const bool international = number.starts_with('+');
        entries.push_back(SimEntry{place++, ToUtf16(kDemo[i].name), ToUtf16(number),
                                   international ? kAddressInternational : kAddressNational,
                                   international ? kPlanTelephone : kPlanNational});
    }
    return entries;
}

std::vector<SimEntry> GeneratedSimEntries(std::size_t count, const CardConfig& config) {
    std::vector<SimEntry> entries;
    // Stops at whichever comes first, count or the card's places: 500 entries asked of a 250-place
    // card give 250.
    for (std::size_t i = 1; i <= count && i <= config.places; ++i) {
        std::u16string name = ToUtf16("Entry " + std::to_string(i));
        if (name.size() > config.maxText) name.resize(config.maxText);
        // Entry 1 gets "+15551000001", 12 units long. With a maxAddress of 8 it is cut to
        // "+1555100", and entries may then share a number while their places still differ.
        std::u16string number = ToUtf16("+1555" + std::to_string(1000000 + i));
        if (number.size() > config.maxAddress) number.resize(config.maxAddress);
        entries.push_back(SimEntry{static_cast<std::uint32_t>(i), std::move(name),
                                   std::move(number), kAddressInternational, kPlanTelephone});
    }
    return entries;
}

}  // namespace handheld::sim
