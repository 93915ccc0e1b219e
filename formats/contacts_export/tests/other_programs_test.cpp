// Files as other address books write them (fixtures/, made from their
// published column sets and the cards they are known to write), each with
// the records it gives and what the import says of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kelvo/contacts_export/import.h"

namespace kelvo::contacts_export {
namespace {

namespace bf = backupfile;

using Texts = std::vector<std::pair<std::size_t, std::u16string>>;

struct Expected {
    Expected(Texts t, Texts e = {}, double b = bf::kNoDate, double a = bf::kNoDate)
        : texts(std::move(t)), extended(std::move(e)), birthday(b), anniversary(a) {}
    Texts texts;     // by field number, 1 to 48
    Texts extended;  // by extended property, 0 to 12
    double birthday;
    double anniversary;
};

struct ProgramFile {
    std::string file;  // in fixtures/
    std::vector<Expected> records;
    std::string leftOut;
    std::string readAs;
};

void PrintTo(const ProgramFile& c, std::ostream* out) { *out << c.file; }

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(KELVO_CONTACTS_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<ProgramFile> Files() {
    return {
        {"google_older.csv",
         {{{{1, u""},
            {2, u"Grace"},
            {3, u"Brewster"},
            {4, u"Hopper"},
            {6, u"Amazing Grace"},
            {7, u"US Navy"},
            {8, u"Computing"},
            {9, u"Rear Admiral"},
            {10, u"Room 3"},
            {11, u"+1 555 0101"},
            {14, u"+1 555 0102"},
            {15, u"+1 555 0103"},
            {16, u"+1 555 0104"},
            {21, u"grace@navy.example"},
            {22, u"g.hopper@navy.example"},
            {23, u"grace@home.example"},
            {24, u"https://example.org/grace"},
            {25, u"Hopper, Grace Brewster"},
            {31, u"1 Navy Yard\r\nBuilding 7"},
            {32, u"Arlington"},
            {33, u"VA"},
            {34, u"22202"},
            {35, u"USA"},
            {43, u"Vincent Hopper"},
            {45, u"Navy"},
            {46, u"グレース"},
            {47, u"ホッパー"},
            {48, u"Compiler pioneer"}},
           {},
           2535.0,  // 1906-12-09
           11124.0},
          // An untyped number before a typed one: the typed one keeps its place.
          {{{2, u"Kelvo Service"},
            {11, u"+44 2"},
            {12, u"+44 1"},
            {25, u"Kelvo Service"},
            {45, u""}}}},
         "Occupation (1)",
         ""},
        {"google_newer.csv",
         {{{{1, u"Dr."},
            {2, u"Jürgen"},
            {4, u"Müller"},
            {6, u"Jo"},
            {7, u"Kelvo GmbH"},
            {8, u"Radio"},
            {9, u"Engineer"},
            {11, u"+49 170 1"},
            {12, u"+49 170 2"},
            {17, u"+49 30 9"},
            {21, u"j@kelvo.example"},
            {25, u"Müller, Jürgen"},
            {26, u"Hauptstraße 1"},
            {27, u"Berlin"},
            {29, u"10115"},
            {30, u"Germany"},
            {31, u"Werkstraße 2, Berlin"},
            {44, u"Anna, Ben"},
            {45, u"starred, Friends"},
            {46, u"Yurgen"},
            {47, u"Mueller"},
            {48, u"first line\r\nsecond line"}},
           {{9, u"+49 30 0"}},
           bf::kNoDate,  // "--03-12": no year
           37031.0}},
         "Birthday (1), Photo (1), Custom Field 1 - Label (1), Custom Field 1 - Value (1)",
         ""},
        {"outlook.csv",
         {{{{1, u"Mrs."},
            {2, u"Ada"},
            {4, u"Lovelace"},
            {7, u"Analytical Engines Ltd"},
            {8, u"Research"},
            {9, u"Countess"},
            {11, u"+44 7700 4"},
            {12, u"+44 1483 3"},
            {13, u"+44 20 6"},  // "Other Phone" in the first voice place left
            {14, u"+44 20 2"},
            {16, u"+44 20 5"},  // "Other Fax" in the fax place left
            {17, u"+44 20 1"},
            {21, u"ada@example.org"},
            {25, u"Lovelace, Ada"},
            {26, u"1 Home Lane\r\nFlat B"},
            {27, u"Ockham"},
            {28, u"Surrey"},
            {29, u"GU23"},
            {30, u"United Kingdom"},
            {31, u"12 St James's Square\r\nFloor 2\r\nSuite 3"},
            {32, u"London"},
            {34, u"SW1Y 4JH"},
            {35, u"United Kingdom"},
            {43, u"William"},
            {45, u"Business, VIP"},
            {48, u"Line one\r\nLine two"}},
           {},
           5823.0,  // 12/10/1915
           bf::kNoDate},
          {{{2, u"Charles"}, {4, u"Babbage"}, {11, u"+44 20 7"}, {14, u"+44 20 8"}}}},
         "E-mail Display Name (1), Initials (1)",
         ""},
        {"outlook_windows1252.csv",
         {{{{2, u"Jürgen"},
            {4, u"Müller"},
            {11, u"+49 170 1"},
            {26, u"Straße 1"},
            {27, u"Köln"},
            {30, u"Deutschland"},
            {45, u"Geschäft"},
            {48, u"Preis: 5 €"}}}},
         "",
         "Windows-1252"},
        {"apple.vcf",
         {{{{2, u"Johnny"},
            {4, u"Appleseed"},
            {7, u"Example Orchards"},
            {11, u"+1 408 555 0101"},
            {12, u"+1 408 555 0000"},
            {14, u"+1 408 555 0103"},
            {16, u"+1 408 555 0102"},
            {21, u"johnny@example.com"},
            {24, u"https://example.com/johnny"},
            {25, u"Appleseed, Johnny"},
            {26, u"1 Orchard Loop"},
            {27, u"Cupertino"},
            {28, u"CA"},
            {29, u"95014"},
            {30, u"United States"},
            {43, u"Jane Appleseed"},
            {44, u"Jimmy, Jenny"}},
           {{4, u"Pat Manager"}},
           bf::kNoDate,  // 1604: Apple's "no year"
           38155.0}},
         "X-ABLABEL (1), X-ABADR (1), BDAY (1), X-ABUID (1)",
         ""},
        {"vcard21_8bit.vcf",
         {{{{2, u"Jürgen"},
            {4, u"Müller"},
            {11, u"+49 170 1"},
            {12, u"+49 221 2"},
            {25, u"Müller, Jürgen"},
            {26, u"Straße 1"},
            {27, u"Köln"},
            {29, u"50667"},
            {30, u"Deutschland"},
            {48, u"Grüße aus Köln €"}}}},
         "",
         "Windows-1252"},
        {"vcard21_one_property_8bit.vcf",
         {{{{2, u"René"}, {4, u"Dupont"}, {11, u"+33 6 1"}, {48, u"Café crème"}}}},
         "",
         "Windows-1252"},
    };
}

class OtherPrograms : public ::testing::TestWithParam<ProgramFile> {};

TEST_P(OtherPrograms, FileGivesItsRecordsAndItsReport) {
    const ProgramFile& c = GetParam();
    const std::string bytes = Fixture(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    const ImportReport report = ReadContacts(bytes, c.file, false);
    ASSERT_TRUE(report.ok()) << ErrorText(*report.error);
    EXPECT_EQ(report.LeftOutList(), c.leftOut);
    EXPECT_EQ(report.readAs, c.readAs);
    EXPECT_EQ(report.cutTexts, 0u);
    ASSERT_EQ(report.book.device.size(), c.records.size());
    EXPECT_TRUE(report.book.sim.empty());
    for (std::size_t r = 0; r < c.records.size(); ++r) {
        const bf::DeviceContactRecord& record = report.book.device[r];
        const Expected& expected = c.records[r];
        for (const auto& [field, text] : expected.texts)
            EXPECT_EQ(record.texts[field - 1], text) << "record " << r << " field " << field;
        for (const auto& [index, text] : expected.extended) {
            EXPECT_TRUE(record.extended[index].present) << "record " << r << " extended " << index;
            EXPECT_EQ(record.extended[index].text, text) << "record " << r << " extended " << index;
        }
        EXPECT_EQ(record.firstDate, expected.birthday) << "record " << r;
        EXPECT_EQ(record.secondDate, expected.anniversary) << "record " << r;
        // Every text no row of the expectation names is empty: nothing lands
        // where it does not belong.
        for (std::size_t field = 1; field <= 47; ++field) {
            if (field == 25) continue;
            const bool named = std::any_of(expected.texts.begin(), expected.texts.end(),
                                           [&](const auto& each) { return each.first == field; });
            if (!named) {
                EXPECT_EQ(record.texts[field - 1], u"") << "record " << r << " field " << field;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OtherPrograms, ::testing::ValuesIn(Files()),
                         [](const auto& param) {
                             std::string name;
                             for (const char ch : param.param.file)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(OtherProgramsCharsets, TheCharsetNamedIsTheFilesAndNoWarningIsGiven) {
    // ISO-8859-2: 0xA3 is "Ł", 0xB3 "ł".
    const ImportReport latin2 = ReadContacts("First Name,Last Name\r\n\xA3ukasz,W\xB3odarczyk\r\n",
                                             "people.csv", false, "ISO-8859-2");
    ASSERT_TRUE(latin2.ok()) << ErrorText(*latin2.error);
    EXPECT_EQ(latin2.readAs, "");
    EXPECT_EQ(latin2.book.device[0].texts[1], u"Łukasz");
    EXPECT_EQ(latin2.book.device[0].texts[3], u"Włodarczyk");

    const ImportReport unknown =
        ReadContacts("First Name\r\nAda\r\n", "people.csv", false, "X-NO-SUCH");
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(ErrorText(*unknown.error), "the character set X-NO-SUCH is not known");

    const ImportReport card = ReadContacts(
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:\xA3ukasiewicz;Jan\r\nNOTE;CHARSET=UTF-8:\xC3\xA9\r\n"
        "END:VCARD\r\n",
        "card.vcf", false, "ISO-8859-2");
    ASSERT_TRUE(card.ok()) << ErrorText(*card.error);
    EXPECT_EQ(card.book.device[0].texts[3], u"Łukasiewicz");
    EXPECT_EQ(card.book.device[0].texts[47], u"é");  // CHARSET= says otherwise
}

TEST(OtherProgramsCharsets, TextThatReadsInNoneIsRefusedWithItsLine) {
    const ImportReport neither =
        ReadContacts("First Name\r\nok\r\nM\x81ller\r\n", "people.csv", false);
    ASSERT_FALSE(neither.ok());
    EXPECT_EQ(ErrorText(*neither.error), "line 3: the text is neither UTF-8 nor Windows-1252");
    EXPECT_EQ(neither.readAs, "");
    const ImportReport notLatin1 =
        ReadContacts("First Name\r\nok\r\n\xE9t\xE9\r\n", "people.csv", false, "UTF-8");
    ASSERT_FALSE(notLatin1.ok());
    EXPECT_EQ(ErrorText(*notLatin1.error), "line 3: the text is not in the character set UTF-8");
}

}  // namespace
}  // namespace kelvo::contacts_export
