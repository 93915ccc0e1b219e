/*
 * Checks the JSON text and Base64 made from contacts, and the demo contacts that serve as test
 * data. The JSON is parsed back rather than compared as text, so these tests pin its structure and
 * values, not its spacing or the form of its escapes.
 */
#include <gtest/gtest.h>
#include <kelvo/testing/json_check.h>

#include "handheld/core/text.h"
#include "handheld/pim/contacts_json.h"
#include "handheld/pim/demo_contacts.h"

namespace handheld::pim {
namespace {

using kelvo::testing::Json;
using kelvo::testing::JsonReader;

TEST(ContactsJson, EveryContactHasTheAgreedShape) {
    std::vector<ContactRecord> contacts(2);
    contacts[0].oid = 7;
    // A quote, a backslash, a line feed and control characters can't stand bare in a JSON string,
    // so the parsed text equals the input only if each was escaped.
    contacts[0].text(kFirstName) = u"Zoë \"Z\"\n\\";
    contacts[0].text(kBody) = std::u16string(u"tab\there") + char16_t{0x01};
    contacts[0].dates[0] = 36526.5;
    contacts[0].properties[0x00A8001F] = std::u16string(u"Beep.wav");
    contacts[0].properties[0x0086001F] = std::u16string();
    contacts[0].properties[kPropPicture] = std::vector<std::uint8_t>{'M', 'a', 'n'};
    contacts[1].oid = 8;
    contacts[1].properties[kPropRingtoneData] = std::vector<std::uint8_t>{0xFF, 0x00};

    const Json json = JsonReader::Parse(ContactsToJson(contacts));
    ASSERT_EQ(json.Arr().size(), 2u);
    const Json& first = json.Arr()[0];
    ASSERT_EQ(first["texts"].Arr().size(), kTextCount);
    // Text constants count from 1 and the array from 0, hence the minus one. An unset text is null
    // but keeps its place.
    EXPECT_EQ(first["texts"].Arr()[kFirstName - 1].Str(), "Zoë \"Z\"\n\\");
    EXPECT_EQ(first["texts"].Arr()[kBody - 1].Str(), "tab\there\x01");
    EXPECT_TRUE(first["texts"].Arr()[kLastName - 1].IsNull());
    ASSERT_EQ(first["dates"].Arr().size(), 2u);
    EXPECT_EQ(first["dates"].Arr()[0].Num(), 36526.5);
    EXPECT_EQ(first["dates"].Arr()[1].Num(), kNoDate);
    EXPECT_EQ(first["item"].Num(), 7);
    EXPECT_EQ(first["properties"]["0x00A8001F"].Str(), "Beep.wav");
    EXPECT_EQ(first["properties"]["0x0086001F"].Str(), "");
    // Binary properties are an object with a Base64 "stream", text ones a plain string. "Man" is
    // 4D 61 6E, in six-bit groups 19, 22, 5, 46: TWFu.
    EXPECT_EQ(first["properties"]["0x00FF0064"]["stream"].Str(), "TWFu");
    EXPECT_EQ(json.Arr()[1]["properties"]["0x001E0064"]["stream"].Str(), "/wA=");
    EXPECT_EQ(JsonReader::Parse(ContactsToJson({})).Arr().size(), 0u);
}

TEST(ContactsJson, Base64MatchesTheStandardAlphabetAndPadding) {
    // The last case reaches both symbols of the alphabet: FB FF splits into 62, 63, 60, giving
    // "+/8" and one pad.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xFB\xFF", "+/8="}};
    for (const auto& [plain, encoded] : cases) {
        const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(Base64(bytes), encoded) << plain;
    }
}

TEST(DemoContacts, AreDeterministicVariedAndRealistic) {
    const auto demo = DemoContacts();
    EXPECT_EQ(demo, DemoContacts());
    EXPECT_GE(demo.size(), 110u);
    EXPECT_LE(demo.size(), 130u);
    std::size_t pictures = 0;
    std::size_t longNotes = 0;
    bool cyrillic = false, greek = false, chinese = false, accented = false;
    for (const auto& contact : demo) {
        if (contact.properties.count(kPropPicture)) {
            const auto& png =
                std::get<std::vector<std::uint8_t>>(contact.properties.at(kPropPicture));
            // Stops the test before the index below could run past a short picture; eight bytes is
            // the length of a PNG signature.
            ASSERT_GE(png.size(), 8u);
            EXPECT_EQ(png[1], 'P');
            ++pictures;
        }
        if (contact.text(kBody) && contact.text(kBody)->size() > 5000) ++longNotes;
        for (const char16_t c : contact.text(kLastName).value_or(u"")) {
            // Ranges are UTF-16 code units; one matching letter in any last name sets a flag for
            // the whole set.
            cyrillic |= c >= 0x400 && c < 0x500;
            greek |= c >= 0x370 && c < 0x400;
            chinese |= c >= 0x4E00 && c < 0xA000;
            accented |= c >= 0xC0 && c < 0x180;
        }
    }
    EXPECT_GT(pictures, 10u);
    EXPECT_GE(longNotes, 1u);
    EXPECT_TRUE(cyrillic && greek && chinese && accented);
    EXPECT_EQ(GeneratedContacts(3).size(), 3u);
}

}  // namespace
}  // namespace handheld::pim
