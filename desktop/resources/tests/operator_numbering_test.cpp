/*
 * Pins the arithmetic that gives each country and operator its text and package ids, and the text
 * keys that carry the same pair of numbers there and back.
 */
#include <gtest/gtest.h>
#include <kelvo/resources/OperatorNumbering.h>

namespace {

// Each country owns 16 ids from 704 on, and a package lies 1024 above its text: country 10,
// operator 1 is 704 + 160 + 1 = 865, package 1889. Country names fill 640 to 703, right below.
TEST(OperatorCatalogue, NumbersTextsAndPackages) {
    struct Case {
        int country, op, text, package;
    };
    constexpr Case cases[] = {
        {0, 0, 704, 1728}, {0, 5, 709, 1733},  {2, 2, 738, 1762},
        {4, 0, 768, 1792}, {10, 1, 865, 1889}, {63, 15, 1727, 2751},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kelvo::resources::OperatorTextId(c.country, c.op), c.text);
        EXPECT_EQ(kelvo::resources::PackageId(c.country, c.op), c.package);
    }
    EXPECT_EQ(kelvo::resources::CountryTextId(0), 640);
    EXPECT_EQ(kelvo::resources::CountryTextId(63), 703);
}

TEST(OperatorCatalogue, KeysRoundTrip) {
    EXPECT_EQ(kelvo::resources::OperatorKey(2, 2), QStringLiteral("Item_2_2"));
    EXPECT_EQ(kelvo::resources::OperatorKey(10, 15), QStringLiteral("Item_10_15"));
    for (int country : {0, 7, 63})
        for (int op : {0, 9, 15}) {
            // Starting at -1, outside both ranges, shows up an output that was never written.
            int c = -1, o = -1;
            ASSERT_TRUE(kelvo::resources::ParseOperatorKey(
                kelvo::resources::OperatorKey(country, op), c, o));
            EXPECT_EQ(c, country);
            EXPECT_EQ(o, op);
        }
}

// Item_64_0 and Item_2_16 are each one past the last valid number.
TEST(OperatorCatalogue, MalformedKeysAreRefused) {
    for (const char* key :
         {"", "Item", "Item_", "Item_2", "Item_2_", "Item__2", "Item_x_2", "Item_2_y", "Item_64_0",
          "Item_2_16", "Item_-1_2", "Item_99999999999_1"}) {
        int c = -1, o = -1;
        EXPECT_FALSE(kelvo::resources::ParseOperatorKey(QString::fromLatin1(key), c, o)) << key;
    }
}

}  // namespace
