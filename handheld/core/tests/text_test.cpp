/*
 * Pins down the conversions between UTF-8 and UTF-16 and the case-insensitive comparison with
 * literal cases: valid text survives the round trip, malformed text yields U+FFFD, and
 * EqualsNoCase must agree with FoldCase.
 */
#include "handheld/core/text.h"

#include <gtest/gtest.h>

namespace handheld {
namespace {

TEST(TextTest, Utf8AndUtf16RoundTrip) {
    const std::u16string cases[] = {
        u"",
        u"BackupAll",
        u"Привет, мир",
        u"Καλημέρα",
        u"北京市",
        u"Zoë Ångström",
        u"emoji \U0001F600 outside the BMP",
    };
    // A round trip alone would also pass if both directions shared a mistake, so the two checks
    // below fix the exact bytes.
    for (const auto& text : cases) EXPECT_EQ(ToUtf16(ToUtf8(text)), text);
    EXPECT_EQ(ToUtf8(u"\u00e9"), "\xc3\xa9");
    EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xf0\x9f\x98\x80");
}

TEST(TextTest, MalformedInputBecomesReplacementCharacters) {
    // The literal is split because "\xffb" would be read as a single hex escape.
    EXPECT_EQ(ToUtf16("a\xff"
                      "b"),
              u"a\uFFFDb");
    EXPECT_EQ(ToUtf16("\xc0\xaf"), u"\uFFFD\uFFFD");  // overlong '/' must not become a separator
    EXPECT_EQ(ToUtf16("\xe2\x82"), u"\uFFFD\uFFFD");  // cut short
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

TEST(TextTest, CaseInsensitiveEquality) {
    struct Case {
        std::u16string a, b;
        bool equal;
    };
    const Case cases[] = {
        {u"Tolvane.exe", u"TOLVANE.EXE", true},
        {u"Windows", u"windows", true},
        {u"ÉCOLE", u"école", true},
        {u"Москва", u"МОСКВА", true},
        {u"ΑΘΗΝΑ", u"αθηνα", true},
        {u"Ёлка", u"ёЛКА", true},
        {u"Tolvane.exe", u"Tolvane.ex", false},
        {u"a", u"b", false},
        {u"straße", u"STRASSE", false},  // no one-to-many folding
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << ToUtf8(c.a) << " / " << ToUtf8(c.b);
        // Comparing folded strings must give the same answer as EqualsNoCase.
        EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.equal) << ToUtf8(c.a);
    }
}

}  // namespace
}  // namespace handheld
