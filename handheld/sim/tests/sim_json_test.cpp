/*
 * Checks the JSON made from a card's state, limits and entries, and checks that the demo and
 * generated entries fit the card they are meant for.
 */
#include "handheld/sim/sim_json.h"

#include <gtest/gtest.h>
#include <kelvo/testing/json_check.h>

#include "handheld/sim/sim_demo.h"

namespace handheld::sim {
namespace {

using kelvo::testing::JsonReader;

TEST(SimJson, CardAndEntriesHaveTheAgreedShape) {
    // The quotes and the Cyrillic name show that text is escaped and turned from UTF-16 into UTF-8
    // without loss.
    const std::vector<SimEntry> entries = {{3, u"Ольга \"K\"", u"+79263334455", 1, 1},
                                           {9, u"Home", u"0163", 2, 4}};
    const auto json =
        JsonReader::Parse(SimToJson(CardState::kLocked, CardConfig{250, 24, 40}, entries));
    EXPECT_EQ(json["state"].Str(), "locked");
    EXPECT_EQ(json["places"].Num(), 250);
    EXPECT_EQ(json["maxText"].Num(), 24);
    EXPECT_EQ(json["maxAddress"].Num(), 40);
    ASSERT_EQ(json["entries"].Arr().size(), 2u);
    const auto& first = json["entries"].Arr()[0];
    EXPECT_EQ(first["place"].Num(), 3);
    EXPECT_EQ(first["name"].Str(), "Ольга \"K\"");
    EXPECT_EQ(first["number"].Str(), "+79263334455");
    EXPECT_EQ(first["addressType"].Num(), 1);
    EXPECT_EQ(json["entries"].Arr()[1]["numberingPlan"].Num(), 4);
    // Without a card the entries are still there as an empty array, so a reader need not handle a
    // missing key.
    EXPECT_EQ(JsonReader::Parse(SimToJson(CardState::kAbsent, {}, {}))["entries"].Arr().size(), 0u);
}

TEST(SimDemo, FitsTheDefaultCardWithGaps) {
    const auto demo = DemoSimEntries();
    EXPECT_EQ(demo.size(), 40u);
    const CardConfig card;
    std::uint32_t previous = 0;
    bool gap = false;
    for (const auto& entry : demo) {
        EXPECT_LE(entry.text.size(), card.maxText);
        EXPECT_LE(entry.address.size(), card.maxAddress);
        EXPECT_GT(entry.place, previous);
        // Places 1, 2, 4 would set this at 4, since 4 > 2 + 1; a first place above 1 counts as a
        // gap too.
        gap |= entry.place > previous + 1;
        previous = entry.place;
    }
    EXPECT_TRUE(gap);
    // 300 entries are asked for, but the card has 250 places, so the count is cut to 250; the last
    // entry fills the limits of 5 and 6 exactly.
    const auto generated = GeneratedSimEntries(300, CardConfig{250, 5, 6});
    ASSERT_EQ(generated.size(), 250u);
    EXPECT_EQ(generated.back().text.size(), 5u);
    EXPECT_EQ(generated.back().address.size(), 6u);
}

}  // namespace
}  // namespace handheld::sim
