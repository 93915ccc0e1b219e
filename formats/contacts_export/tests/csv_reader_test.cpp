// CSV files as the common address books write them, and broken ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kelvo/contacts_export/csv.h"
#include "record_expectations.h"

namespace kelvo::contacts_export {
namespace {

// The input packs several quoting rules into two rows: a byte order mark before a quoted header, a
// comma and doubled quotes inside one cell, and a line break inside another. The quoted CR LF must
// not end Ada's row, or the contact count checked below would be wrong.
TEST(CsvReader, OutlookColumnsWithQuotesCommasAndLineBreaks) {
    const ImportReport report = ReadCsv(
        "\xEF\xBB\xBF\"First Name\",\"Last Name\",\"Company\",\"Notes\",\"Mobile "
        "Phone\",\"Birthday\","
        "\"Home Street\",\"Unknown\"\r\n"
        "Ada,Lovelace,\"Babbage, Sons & \"\"Co\"\"\",\"line one\r\nline two\",+44 1,12/10/1815,"
        "\"1 St James's Square\",x\r\n"
        "Grace,Hopper,,,,1906-12-09,,\r\n",
        false);
    // The operands after << run only when the assertion fails, so `error` is dereferenced only
    // when there is one. ASSERT stops the test before the indexing below.
    ASSERT_TRUE(report.ok()) << ProblemName(report.error->problem) << " line "
                             << report.error->line;
    ASSERT_EQ(report.book.device.size(), 2u);
    const auto& ada = report.book.device[0];
    EXPECT_EQ(ada.texts[1], u"Ada");
    EXPECT_EQ(ada.texts[3], u"Lovelace");
    EXPECT_EQ(ada.texts[6], u"Babbage, Sons & \"Co\"");
    EXPECT_EQ(ada.texts[47], u"line one\r\nline two");
    EXPECT_EQ(ada.texts[10], u"+44 1");
    EXPECT_EQ(ada.texts[25], u"1 St James's Square");
    // No column holds this text: it is put together from the last name, a comma and the first
    // name.
    EXPECT_EQ(ada.texts[24], u"Lovelace, Ada");
    EXPECT_EQ(ada.firstDate, backupfile::kNoDate);  // before 1899: no place in the store's dates
    // Dates count days from 1899-12-30: seven years with one leap day (1904) make 2556 days to
    // 1906-12-30, and 21 fewer give 2535.
    EXPECT_EQ(report.book.device[1].firstDate, 2535.0);  // 1906-12-09
    // The counts are of values lost, not of rows. Ada's birthday could not be stored but Grace's
    // could, and only Ada's row has text under "Unknown", so each column counts 1.
    EXPECT_EQ(report.LeftOutList(), "Birthday (1), Unknown (1)");
}

// Semicolons separate the cells here and bare LF ends the lines, with the same call as for comma
// files. The second row fills only "Name", which lands in `texts[24]`, the place where the test
// above finds the name made from first and last.
TEST(CsvReader, OtherAddressBooksNamesAndSemicolons) {
    const ImportReport report = ReadCsv(
        "Given Name;Family Name;E-mail 1 - Value;Name\n"
        "Jürgen;Müller;j@example.de;\n"
        ";;;Voice Mail\n",
        false);
    ASSERT_TRUE(report.ok());
    ASSERT_EQ(report.book.device.size(), 2u);
    EXPECT_EQ(report.book.device[0].texts[1], u"Jürgen");
    EXPECT_EQ(report.book.device[0].texts[20], u"j@example.de");
    EXPECT_EQ(report.book.device[1].texts[24], u"Voice Mail");
}

// The "Kelvo SIM" cell decides where a row goes: 1 puts Gym into `sim`, empty puts Ada into
// `device`. "Mobile Phone" serves both, as a SIM entry's `number` or as `texts[10]` of a device
// contact.
TEST(CsvReader, SimRowsGoToTheSimSection) {
    const ImportReport report = ReadCsv(
        "Name,Mobile Phone,Kelvo SIM,Kelvo SIM Address Type,Kelvo SIM Numbering Plan\r\n"
        "Gym,01632960200,1,2,4\r\nAda,+44 1,,,\r\n",
        false);
    ASSERT_TRUE(report.ok());
    ASSERT_EQ(report.book.sim.size(), 1u);
    EXPECT_EQ(report.book.sim[0].name, u"Gym");
    EXPECT_EQ(report.book.sim[0].number, u"01632960200");
    EXPECT_EQ(report.book.sim[0].numberingPlan, 4u);
    ASSERT_EQ(report.book.device.size(), 1u);
    EXPECT_EQ(report.book.device[0].texts[10], u"+44 1");
}

// Every row starts from an empty contact, whatever the rows before it held.
TEST(CsvReader, EachRowIsReadIntoAnEmptyContact) {
    // Ada's row comes first and fills nearly every column, so anything carried over would show in
    // Bob. Smith follows two SIM rows, so a SIM mark or a name left from them would show there.
    const std::string csv =
        "First Name,Last Name,Notes,Birthday,Kelvo Item,Customer ID,Kelvo SIM,Name,Mobile Phone\r\n"
        "Ada,Lovelace,note,1815-12-10,7,C1,,,+44 1\r\n"
        "Bob,,,,,,,,\r\n"
        ",,,,,,1,Gym,01632\r\n"
        ",,,,,,1,Pool,\r\n"
        ",Smith,,,,,,,\r\n";
    const ImportReport report = ReadCsv(csv, false);
    ASSERT_TRUE(report.ok());
    ASSERT_EQ(report.book.device.size(), 3u);
    ASSERT_EQ(report.book.sim.size(), 2u);
    EXPECT_EQ(report.book.device[0].extended[2].text, u"C1");
    // The field numbers are one above the indexes in `texts`: the first name is 2 here and
    // `texts[1]` in the other tests, the last name 4 and `texts[3]`.
    const struct {
        std::size_t field;
        std::u16string text;
    } alone[] = {{2, u"Bob"}, {4, u"Smith"}};
    // Contact 0 is Ada, whose row is full, so the loop checks contacts 1 and 2.
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("contact " + std::to_string(i + 2));
        // The one text is its "file as" name too.
        testing::ExpectOnlyTextAndFileAs(report.book.device[i + 1], alone[i].field, alone[i].text,
                                         alone[i].text);
    }
    EXPECT_EQ(report.book.sim[0].name, u"Gym");
    EXPECT_EQ(report.book.sim[0].number, u"01632");
    EXPECT_EQ(report.book.sim[1].name, u"Pool");
    // Pool's cell is empty right after Gym's 01632; a reused SIM entry would still hold that
    // number.
    EXPECT_EQ(report.book.sim[1].number, u"");
    // The header has no columns for address type and numbering plan, so 2 and 4 are the values an
    // entry gets by default.
    EXPECT_EQ(report.book.sim[1].addressType, 2u);
    EXPECT_EQ(report.book.sim[1].numberingPlan, 4u);
}

TEST(CsvWriter, StreamsStayOutLongTextsAreCutAndSimNamesFillTheNameColumns) {
    ContactBook book;
    book.hasDeviceSection = book.hasSimSection = true;
    backupfile::DeviceContactRecord record;
    record.texts[1] = u"Ada";
    // A stream rather than a text: the bytes begin with the PNG signature, so their base64 would
    // start with the letters searched for below.
    record.extended[1] = {true, {}, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3}};
    // A pair of surrogates across the limit is not split.
    record.extended[5] = {true, std::u16string(kMaxCellUnits - 1, u'x') + u"😀😀", {}};
    // Each emoji takes two UTF-16 units, so the text is three units over the limit. A cut at
    // exactly `kMaxCellUnits` would keep half of the first emoji; the whole pair goes instead,
    // leaving `kMaxCellUnits - 1` units.
    book.device.push_back(record);
    book.sim.push_back({2, 4, u"Gym", u"01632960200"});

    CsvWriteReport written;
    const std::string csv = WriteCsv(book, {}, &written);
    EXPECT_EQ(written.streamsLeftOut, 1u);
    EXPECT_EQ(written.cellsCut, 1u);
    EXPECT_EQ(csv.find("Kelvo Picture"), std::string::npos);
    EXPECT_EQ(csv.find("iVBORw"), std::string::npos);  // the picture's base64

    // Reading the written file back shows that the cut text is still valid and that the SIM entry
    // returns to its own section instead of becoming a second contact.
    const ImportReport report = ReadCsv(csv, false);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report.LeftOutList(), "");  // the SIM's name again in "First Name" says nothing
    ASSERT_EQ(report.book.device.size(), 1u);
    EXPECT_EQ(report.book.device[0].extended[5].text, std::u16string(kMaxCellUnits - 1, u'x'));
    EXPECT_FALSE(report.book.device[0].extended[1].present);
    ASSERT_EQ(report.book.sim.size(), 1u);
    EXPECT_EQ(report.book.sim[0].name, u"Gym");
}

// A text's cell as it is written: quoted when it holds a comma, a quote or
// a line break or starts or ends with a space, each quote doubled, UTF-8 of
// pairs and U+FFFD of lone surrogates.
TEST(CsvWriter, EachTextIsWrittenAsThisCell) {
    const struct {
        std::u16string text;
        std::string cell;
    } cases[] = {
        {u"plain text", "plain text"},
        {u"a,b", "\"a,b\""},
        {u"say \"hi\"", "\"say \"\"hi\"\"\""},
        {u"\"", "\"\"\"\""},
        {u" lead", "\" lead\""},
        {u"trail ", "\"trail \""},
        {u"one\r\ntwo\nthree\r", "\"one\r\ntwo\nthree\r\""},
        {u"\u00e9\u20ac\U0001F600; ok", "\u00e9\u20ac\U0001F600; ok"},
        {u"\u00e9,\"x\"", "\"\u00e9,\"\"x\"\"\""},
        {u"\u00e9 ", "\"\u00e9 \""},
        {std::u16string(u"a") + char16_t{0xD800} + u"b" + char16_t{0xDC00}, "a\uFFFDb\uFFFD"},
        {std::u16string(u"q\"") + char16_t{0xDC00}, "\"q\"\"\uFFFD\""},
    };
    for (const auto& c : cases) {
        ContactBook book;
        book.hasDeviceSection = true;
        backupfile::DeviceContactRecord record;
        record.texts[47] = c.text;  // the notes, alone in their row
        book.device.push_back(record);
        const std::string csv = WriteCsv(book, {});
        // The header holds no line break of its own, so the first CR LF ends it.
        const std::size_t rowAt = csv.find("\r\n") + 2;
        ASSERT_TRUE(csv.ends_with("\r\n"));
        // The row is taken up to the end of the file, less its final CR LF, and not up to the next
        // line break, since one of the cells contains line breaks itself.
        const std::string row = csv.substr(rowAt, csv.size() - rowAt - 2);
        // Commas at both ends are the empty cells around the notes. A comma within the text is not
        // stripped, because such a cell begins and ends with a quote. For `,,"a,b",` first is 2
        // and last is 6; the 2 commas before and 1 after match a header of four columns.
        const std::size_t first = row.find_first_not_of(',');
        const std::size_t last = row.find_last_not_of(',');
        ASSERT_NE(first, std::string::npos) << c.cell;
        EXPECT_EQ(row.substr(first, last + 1 - first), c.cell);
        // The other cells stay empty.
        EXPECT_EQ(first + (row.size() - 1 - last),
                  static_cast<std::size_t>(std::count(
                      csv.begin(), csv.begin() + static_cast<std::ptrdiff_t>(rowAt), ',')));
    }
}

struct Broken {
    std::string name;
    std::string input;
    ImportProblem problem;
    std::size_t line;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Broken& c, std::ostream* out) { *out << c.name; }

class CsvRefused : public ::testing::TestWithParam<Broken> {};

TEST_P(CsvRefused, WithTheLineOfTheFault) {
    const ImportReport report = ReadCsv(GetParam().input, false);
    ASSERT_FALSE(report.ok());
    // Names are compared instead of enum values so that a failure prints readable text.
    EXPECT_EQ(ProblemName(report.error->problem), ProblemName(GetParam().problem));
    EXPECT_EQ(report.error->line, GetParam().line);
    EXPECT_TRUE(report.book.device.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CsvRefused,
    ::testing::Values(
        Broken{"Empty", "", ImportProblem::NoContacts, 0},
        Broken{"HeaderOnly", "First Name,Last Name\r\n", ImportProblem::NoContacts, 0},
        Broken{"NoKnownColumn", "Foo,Bar\r\n1,2\r\n", ImportProblem::NoKnownColumn, 1},
        Broken{"UnclosedQuote", "First Name,Notes\r\nA,ok\r\nB,\"never\r\nclosed\r\n",
               ImportProblem::UnclosedQuote, 3},
        Broken{"TooManyFields", "First Name,Last Name\r\nA,B\r\nC,D,E\r\n",
               ImportProblem::TooManyFields, 3},
        // 0x81 is no character of Windows-1252 either.
        Broken{"NeitherUtf8NorWindows1252", "First Name\r\nok\r\nM\x81ller\r\n",
               ImportProblem::NotText, 3},
        Broken{"BinaryFile", std::string("First Name\r\n\x89PNG\0\0", 17), ImportProblem::NotText,
               2},
        // A zero in plain ASCII, unquoted and quoted.
        Broken{"ZeroInAField", std::string("First Name\r\nok\r\nA\0B\r\n", 21),
               ImportProblem::NotText, 3},
        Broken{"ZeroInAQuotedField", std::string("First Name\r\n\"A\0B\"\r\n", 19),
               ImportProblem::NotText, 2}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace kelvo::contacts_export
