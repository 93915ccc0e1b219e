/*
 * Checks that a card's UID is found however its line is written, and that WithUid puts another in
 * its place; CardUid then reads back what WithUid wrote.
 */
#include <gtest/gtest.h>
#include <kelvo/carddav/card_text.h>

namespace kelvo::carddav {
namespace {

TEST(CardUid, ReadsFoldedEscapedAndGroupedUids) {
    EXPECT_EQ(CardUid("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:abc\r\nEND:VCARD\r\n"), "abc");
    // A fold is the line break and one space, so the second space belongs to the value and "a\,b"
    // with "  c" gives "a,b c".
    EXPECT_EQ(CardUid("BEGIN:VCARD\nuid;VALUE=text:a\\,b\n  c\nEND:VCARD\n"), "a,b c");
    EXPECT_EQ(CardUid("BEGIN:VCARD\r\nitem1.UID:x\r\nEND:VCARD\r\n"), "x");
    EXPECT_EQ(CardUid("BEGIN:VCARD\r\nX-UID:no\r\nNOTE:UID:no\r\nEND:VCARD\r\n"), "");
}

TEST(WithUid, ReplacesTheWholeFoldedLineOrAddsOne) {
    const std::string folded = "BEGIN:VCARD\r\nUID:old\r\n part\r\nFN:A\r\nEND:VCARD\r\n";
    EXPECT_EQ(WithUid(folded, "new;1"), "BEGIN:VCARD\r\nUID:new\\;1\r\nFN:A\r\nEND:VCARD\r\n");
    EXPECT_EQ(WithUid("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n", "u"),
              "BEGIN:VCARD\r\nFN:A\r\nUID:u\r\nEND:VCARD\r\n");
    const std::string longUid(100, 'x');
    const std::string written = WithUid(folded, longUid);
    EXPECT_EQ(CardUid(written), longUid);
    EXPECT_NE(written.find("\r\n x"), std::string::npos);
}

}  // namespace
}  // namespace kelvo::carddav
