/*
 * Checks the parser of string table sources, in which a line holds an id, an optional name and a
 * quoted text. Parse yields a table that is asked by id, or no table at all once a line is
 * damaged. Good input, the limits of ids and length, and refused input are covered in turn.
 */
#include <gtest/gtest.h>
#include <kelvo/resources/CStringTable.h>

namespace {

// The doubled backslashes reach the parser as single ones, so it is the parser that turns them
// into line breaks, quotes and tabs. Blanks around an entry and a CRLF ending are dropped, but a
// blank inside the quotes stays.
TEST(StringTable, ReadsEntriesWithEscapesAndKeepsBlanks) {
    const auto table = kelvo::resources::CStringTable::Parse(
        "# comment\n"
        "\n"
        "512 \"Handwell\"\n"
        "  613\t\"ends in a blank \"   \r\n"
        "614 \"one\\ntwo \\\"quoted\\\" back\\\\slash\\ttab\"\n"
        "640 \"Deutschland \xc3\xbc\"\n");
    // Must be an ASSERT: reading through an empty optional below would be undefined.
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->Size(), 4u);
    EXPECT_EQ(table->Text(512), QStringLiteral("Handwell"));
    EXPECT_EQ(table->Text(613), QStringLiteral("ends in a blank "));
    EXPECT_EQ(table->Text(614), QStringLiteral("one\ntwo \"quoted\" back\\slash\ttab"));
    EXPECT_EQ(table->Text(640), QString::fromUtf8("Deutschland \xc3\xbc"));
    EXPECT_FALSE(table->Contains(513));
    EXPECT_TRUE(table->Text(513).isEmpty());
}

TEST(StringTable, NameBeforeTheTextIsNotPartOfIt) {
    const auto table = kelvo::resources::CStringTable::Parse(
        "512 WindowCaption \"Handwell\"\n"
        "613\tTimNote1\t\"ends in a blank \"\n"
        "704 Operator2 \"2\"\n");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->Size(), 3u);
    EXPECT_EQ(table->Text(512), QStringLiteral("Handwell"));
    EXPECT_EQ(table->Text(613), QStringLiteral("ends in a blank "));
    EXPECT_EQ(table->Text(704), QStringLiteral("2"));
}

// The fixed texts and the catalogue, then the later texts' own block.
TEST(StringTable, TakesBothRangesToTheirEnds) {
    // These are the outermost ids of two separate ranges, 512 to 1727 and 4096 to 8191. Their
    // neighbours 511, 1728, 4095 and 8192 are refused further down.
    const auto table = kelvo::resources::CStringTable::Parse(
        "512 \"first\"\n1727 \"last operator\"\n4096 \"first later\"\n8191 \"last later\"\n");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->Size(), 4u);
    for (const int id : {512, 1727, 4096, 8191}) EXPECT_TRUE(table->Contains(id)) << id;
}

// Text gives an empty string for an empty entry and for a missing id alike; only Contains tells
// them apart.
TEST(StringTable, EmptyTextIsAnEntry) {
    const auto table = kelvo::resources::CStringTable::Parse("535 \"\"\n");
    ASSERT_TRUE(table.has_value());
    EXPECT_TRUE(table->Contains(535));
    EXPECT_TRUE(table->Text(535).isEmpty());
}

TEST(StringTable, LaterEntryOfAnIdWins) {
    const auto table = kelvo::resources::CStringTable::Parse("528 \"first\"\n528 \"second\"\n");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->Text(528), QStringLiteral("second"));
}

TEST(StringTable, DamagedTablesAreRefused) {
    // Each source has one damaged line, and that is enough to refuse the table. Names are strict
    // too: 9Name fails for its leading digit, while Operator2 above is accepted.
    const char* const damaged[] = {
        "528 Backup\n",          // no quotes
        "528 \"unterminated\n",  // no closing quote
        "528\"no blank\"\n",     // id and text run together
        "\"no id\"\n",           // no id
        "abc \"letters\"\n",
        "511 \"below the range\"\n",
        "1728 \"above the catalogue\"\n",
        "4095 \"below the later texts\"\n",
        "8192 \"above the later texts\"\n",
        "99999999999999999999 \"huge\"\n",
        "528 \"text\" trailing\n",  // junk after the text
        "528 \"bad \\q escape\"\n",
        "528 \"ends in a backslash\\",
        "528 \"bad utf-8 \xff\xfe\"\n",
        "-528 \"negative\"\n",
        "528 Name\"no blank\"\n",  // name and text run together
        "528 Two Names \"text\"\n",
        "528 Dash-Name \"text\"\n",
        "528 9Name \"text\"\n",
    };
    for (const char* source : damaged)
        EXPECT_FALSE(kelvo::resources::CStringTable::Parse(source).has_value()) << source;
}

// Too long a text is shortened, not treated as damage, so the table still loads.
TEST(StringTable, LongTextIsCutToTheLoadBuffer) {
    const QByteArray longText(5000, 'x');
    const auto table = kelvo::resources::CStringTable::Parse("700 \"" + longText + "\"\n");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->Text(700).size(), kelvo::resources::kMaxTextLength);
}

// No entries is a valid result, distinct from the missing value that marks a damaged source.
TEST(StringTable, EmptySourceIsAnEmptyTable) {
    const auto table = kelvo::resources::CStringTable::Parse("");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->Size(), 0u);
}

}  // namespace
