#include "fixture_records.h"

#include <string>

namespace kelvo::contacts_export::testing {
namespace bf = backupfile;
namespace {

constexpr std::size_t kPicture = 1;
constexpr std::size_t kRingtoneData = 3;
constexpr std::size_t kHobbies = 7;

std::vector<std::uint8_t> Png() {
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
    return bytes;
}

std::vector<std::uint8_t> Noise(std::size_t size) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<std::uint8_t>(state >> 16));
    }
    return bytes;
}

void SetText(bf::ExtendedValue& value, std::u16string text) {
    value.present = true;
    value.text = std::move(text);
}

bf::DeviceContactRecord Full() {
    bf::DeviceContactRecord r;
    for (std::size_t k = 1; k <= 48; ++k)
        r.texts[k - 1] = u"Field " + std::u16string(1, static_cast<char16_t>(u'A' + k % 26)) +
                         u" ä, 日本; \\ 😀" + (k % 2 ? u"\r\nsecond line" : u"");
    r.texts[1] = u"Ada";
    r.texts[3] = u"Lovelace";
    r.texts[24] = u"Lovelace, Ada";
    r.texts[44] = u"Business, Personal";
    r.texts[48] = r.texts[24];
    r.firstDate = 5550.0;       // 1915-03-12
    r.secondDate = 36000.4375;  // with a time of day: 10:30
    r.itemValue = 4711;
    for (std::size_t i = 0; i < bf::kExtendedPropertyCount; ++i)
        SetText(r.extended[i], u"Value 𝄞 " + std::u16string(1, static_cast<char16_t>(u'a' + i)));
    r.extended[kPicture] = {true, {}, Png()};
    r.extended[kRingtoneData] = {true, {}, Noise(999)};
    SetText(r.extended[kHobbies], u"");
    return r;
}

bf::DeviceContactRecord Long() {
    bf::DeviceContactRecord r;
    r.texts[1] = u"Long";
    for (int i = 0; i < 6000; ++i) r.texts[47] += static_cast<char16_t>(u'a' + i % 26);
    r.texts[47].resize(bf::kMaxTextFieldUnits);  // as the backup stored it
    for (int i = 0; i < 3000; ++i) r.texts[46] += u"😀";
    r.texts[46].resize(bf::kMaxTextFieldUnits);
    // Cut inside a pair: a lone high surrogate ends it.
    r.texts[45] = u"a";
    for (int i = 0; i < 3000; ++i) r.texts[45] += u"𝄞";
    r.texts[45].resize(bf::kMaxTextFieldUnits);
    SetText(r.extended[5], std::u16string(7000, u'x'));
    return r;
}

bf::DeviceContactRecord Awkward() {
    bf::DeviceContactRecord r;
    r.texts[1] = u"Awk";
    r.texts[3] = u"Ward";
    r.texts[24] = u"";  // no "file as" although there is a name
    r.texts[12] = u"+1 home two only";
    r.texts[14] = u"+1 work two only";
    r.texts[22] = u"third@example.org";
    r.texts[44] = u"A,B";
    r.texts[47] = u"lone\nfeed and lone\rreturn, tab\tand \x01 control";
    r.texts[45] = u"\\n is not a line break";
    r.texts[5] = u"Bob, Rob";
    r.texts[6] = u"Acme; Inc.";
    r.texts[35] = u"Other street";
    r.texts[30] = u"Work street";
    r.texts[27] = u"Home state only";
    SetText(r.extended[11], u"im2@example.org");
    SetText(r.extended[9], u"+1 company");
    r.extended[kPicture] = {true, {}, Noise(40)};  // not a picture other programs show
    r.firstDate = 0.0;
    r.secondDate = -1.5;
    return r;
}

bf::DeviceContactRecord NamedAsDisplay() {
    bf::DeviceContactRecord r;
    r.texts[1] = u"Grace";
    r.texts[2] = u"B.";
    r.texts[3] = u"Hopper";
    r.texts[24] = u"Grace B. Hopper";  // "file as" the display name, not the store's choice
    r.texts[48] = r.texts[24];
    r.firstDate = 2958465.999988426;  // 9999-12-31 23:59:59
    return r;
}

bf::DeviceContactRecord CompanyOnly() {
    bf::DeviceContactRecord r;
    r.texts[6] = u"Kelvo Service Centre";
    r.texts[13] = u"+44 20 7946 0000";
    r.texts[24] = r.texts[6];
    r.texts[48] = r.texts[24];
    return r;
}

bf::DeviceContactRecord NumberOnly() {
    bf::DeviceContactRecord r;
    r.texts[10] = u"+44 7700 900123";
    r.secondDate = 40000.0;
    return r;
}

bf::SimEntryRecord Sim(std::u16string name, std::u16string number, std::uint32_t type,
                       std::uint32_t plan) {
    return bf::SimEntryRecord{type, plan, std::move(name), std::move(number)};
}

}  // namespace

ContactBook FixtureBook() {
    ContactBook book;
    book.hasDeviceSection = true;
    book.device = {bf::DeviceContactRecord{}, Full(),        Long(),      Awkward(),
                   NamedAsDisplay(),          CompanyOnly(), NumberOnly()};
    for (auto& record : book.device) record.texts[48] = record.texts[24];
    book.hasSimSection = true;
    book.sim = {Sim(u"Ada", u"+441234", 1, 1),
                Sim(u"  spaced name  ", u"0123 456", 2, 4),
                Sim(u"", u"", 0, 0),
                Sim(u"Ünïcødé 😀", u"*#06#", 129, 9),
                Sim(std::u16string(100, u'n'), std::u16string(100, u'9'), 145, 1),
                Sim(u"semi;colon,comma\\back", u"+1;2", 1, 1)};
    return book;
}

}  // namespace kelvo::contacts_export::testing
