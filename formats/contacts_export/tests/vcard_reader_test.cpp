// Hand-written vCards of each version with the spots other programs get
// wrong, each with the records it gives or the error it is refused with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvo/contacts_export/vcard.h"
#include "record_expectations.h"

namespace kelvo::contacts_export {
namespace {

// Texts by field number (1 to 48), as the handheld keeps them.
using Fields = std::vector<std::pair<std::size_t, std::u16string>>;

// Runs hand-written cards through ReadVCards and compares the resulting ImportReport with what
// each should give. Reads and Refuses build the rows of the table in Cases, and a single
// parameterized test takes each row down a success or a refusal path, chosen by its expected
// problem. The table only looks at the texts of the first device contact, so the VCardReaderValues
// tests cover the rest: picture bytes, dates, import to the SIM, cutting to backup size, state
// between cards and a large input. Text fields are numbered from 1 while the records' texts array
// counts from 0, so field 25 is texts[24].
struct ReaderCase {
    std::string name;
    std::string input;
    // Selects the path in the test: None means the input must be read, and any other value means
    // it must be refused with exactly that problem.
    ImportProblem problem = ImportProblem::None;
    // Counted from 1. It stays 0 for a refusal that belongs to no line, as with the empty file.
    std::size_t line = 0;
    std::size_t deviceCount = 0;
    std::size_t simCount = 0;
    // Only the fields listed are compared, so an empty list checks no text at all and an
    // unexpected extra text in a row goes unnoticed.
    Fields first;  // of the first device contact
    // The exact text of LeftOutList(): upper-case names in order of first appearance, each with
    // its count. Empty means that nothing may be left out.
    std::string leftOut;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReaderCase. With it a failing row is shown by name instead of as a dump of its bytes.
void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

ReaderCase Reads(std::string name, std::string input, std::size_t devices, std::size_t sims,
                 Fields first, std::string leftOut = "") {
    // The members are filled by position, so a member added to or moved within ReaderCase has to
    // be matched here and in Refuses.
    return ReaderCase{std::move(name),  std::move(input),  ImportProblem::None, 0, devices, sims,
                      std::move(first), std::move(leftOut)};
}

ReaderCase Refuses(std::string name, std::string input, ImportProblem problem,
                   std::size_t line = 0) {
    // The zero counts and empty texts are never compared, because the test returns once it has
    // checked the error.
    return ReaderCase{std::move(name), std::move(input), problem, line, 0, 0, {}, ""};
}

// Turns each code unit into two bytes, low byte first, and adds no byte order mark itself: the
// caller puts U+FEFF at the start of the text, which becomes FF FE. A character beyond U+FFFF is
// already two units in the input, so 😀 (D83D DE00) gives 3D D8 00 DE.
std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::vector<ReaderCase> Cases() {
    return {
        Reads("QuotedPrintableSoftBreaksIn21",
              "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lovelace;Ada\r\n"
              "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=A9 au "
              "=\r\nlait=0D=0Asecond=\r\n line\r\n"
              "END:VCARD\r\n",
              1, 0,
              {{4, u"Lovelace"},
               {2, u"Ada"},
               {25, u"Lovelace, Ada"},
               {48, u"Café au lait\r\nsecond line"}}),
        Reads("CharsetLatin1With21BareParameters",
              "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:M=FCller;J=FCrgen\n"
              "TEL;HOME;VOICE:+49 30 1\nTEL;CELL:+49 170 2\nTEL;WORK;FAX:+49 30 3\nEND:VCARD\n",
              1, 0,
              {{4, u"Müller"},
               {2, u"Jürgen"},
               {12, u"+49 30 1"},
               {11, u"+49 170 2"},
               {17, u"+49 30 3"}}),
        Reads("CharsetWindows1252WithoutQuotedPrintable",
              "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=WINDOWS-1252:Ren\xE9\x20\x80\r\nEND:"
              "VCARD\r\n",
              1, 0, {{25, u"René €"}}),
        Reads(
            "FoldedInsideAMultiByteCharacter",
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jos\xC3\r\n \xA9 \xE6\x97\r\n\t\xA5\r\nEND:VCARD\r\n",
            1, 0, {{25, u"José 日"}}),
        Reads("LowerCaseNamesAndParameters",
              "begin:vcard\nversion:3.0\nfn:Ada\nn:Lovelace;Ada;;;\ntel;type=cell:+1\nTel;Type="
              "HOME:+2\n"
              "email;type=internet:ada@example.org\nend:vcard\n",
              1, 0, {{11, u"+1"}, {12, u"+2"}, {21, u"ada@example.org"}, {25, u"Ada"}}),
        Reads("MissingVersion", "BEGIN:VCARD\nFN:No Version\nTEL:+3\nEND:VCARD\n", 1, 0,
              {{25, u"No Version"}, {11, u"+3"}}),
        // Soft breaks and base64 on lines of its own are known in any case.
        Reads("LowerCaseEncodingsOf21",
              "BEGIN:VCARD\r\nVERSION:2.1\r\nnote;encoding=quoted-printable:one =\r\ntwo\r\n"
              "photo;Encoding=Base64;type=jpeg:/9j/\r\n4AAQ\r\nSkZJRgAB\r\n\r\n"
              "TEL:+7\r\nEND:VCARD\r\n",
              1, 0, {{11, u"+7"}, {48, u"one two"}}),
        Reads("OnlyATelephoneNumber", "BEGIN:VCARD\nVERSION:3.0\nTEL:+44 1\nEND:VCARD\n", 1, 0,
              {{11, u"+44 1"}, {25, u""}}),
        Reads("GroupedPropertiesAndQuotedTypeList",
              "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:G\r\nitem1.TEL;TYPE=\"work,voice\":+5\r\n"
              "item1.X-ABLabel:Office\r\nitem2.EMAIL:g@example.org\r\nEND:VCARD\r\n",
              1, 0, {{14, u"+5"}, {21, u"g@example.org"}}, "X-ABLABEL (1)"),
        Reads("TelephoneUriAndEscapes40",
              "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\\, B\\; "
              "C\\\\D\r\nTEL;VALUE=uri;TYPE=cell:tel:+1-555\r\n"
              "NOTE:one\\ntwo\\, three\r\nEND:VCARD\r\n",
              1, 0, {{25, u"A, B; C\\D"}, {11, u"+1-555"}, {48, u"one\r\ntwo, three"}}),
        Reads("UnplacedPropertiesAreCounted",
              "BEGIN:VCARD\nVERSION:3.0\nFN:X\nX-FOO:a\nX-FOO:b\nIMPP:1\nIMPP:2\nIMPP:3\nIMPP:4\n"
              "PHOTO;VALUE=uri:http://example.org/a.png\nBDAY:--0312\nUID:abc\nEND:VCARD\n",
              1, 0, {}, "X-FOO (2), IMPP (1), PHOTO (1), BDAY (1)"),
        Reads("SeveralCardsAndSimMark",
              "BEGIN:VCARD\nVERSION:3.0\nFN:One\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\nFN:Sim\nTEL:+"
              "9\n"
              "X-KELVO-SIM;X-ADDRESS-TYPE=1;X-NUMBERING-PLAN=1:1\nEND:VCARD\nBEGIN:VCARD\nVERSION:"
              "2.1\nFN:Two\n"
              "END:VCARD\n",
              2, 1, {{25, u"One"}}),
        Reads("Base64PictureOf21OnLinesOfItsOwn",
              "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:P\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/"
              "4AAQ\r\nSkZJRgAB\r\n\r\n"
              "TEL:+7\r\nEND:VCARD\r\n",
              1, 0, {{11, u"+7"}}),
        Reads("Utf16WithByteOrderMark",
              Utf16Le(u"\uFEFFBEGIN:VCARD\r\nVERSION:3.0\r\nFN:é 😀\r\nEND:VCARD\r\n"), 1, 0,
              {{25, u"é 😀"}}),

        Refuses("EmptyFile", "", ImportProblem::NoContacts),
        Refuses("OnlyBlankLines", "\r\n\r\n  \r\n", ImportProblem::NotAContentLine, 3),
        // A zero no text holds, decoded from quoted-printable, 8-bit or not.
        Refuses("ZeroInQuotedPrintable",
                "BEGIN:VCARD\r\nVERSION:2.1\r\nN:A\r\nNOTE;ENCODING=QUOTED-PRINTABLE:K=F6ln "
                "=00\r\nEND:VCARD\r\n",
                ImportProblem::NotText, 4),
        Refuses("BinaryFile", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                ImportProblem::NotText, 1),
        Refuses("BeginWithoutEnd",
                "BEGIN:VCARD\nVERSION:3.0\nFN:A\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\nFN:B\n",
                ImportProblem::BeginWithoutEnd, 5),
        Refuses("BeginInsideACard", "BEGIN:VCARD\nFN:A\nBEGIN:VCARD\nFN:B\nEND:VCARD\n",
                ImportProblem::BeginWithoutEnd, 1),
        Refuses("EndWithoutBegin", "BEGIN:VCARD\nFN:A\nEND:VCARD\nEND:VCARD\n",
                ImportProblem::EndWithoutBegin, 4),
        Refuses("PropertyOutsideACard", "FN:A\nBEGIN:VCARD\nEND:VCARD\n",
                ImportProblem::OutsideCard, 1),
        Refuses("LineWithoutColon", "BEGIN:VCARD\nVERSION:3.0\nFN A\nEND:VCARD\n",
                ImportProblem::NotAContentLine, 3),
        Refuses("UnknownVersion", "BEGIN:VCARD\nVERSION:5.0\nEND:VCARD\n",
                ImportProblem::UnknownVersion, 2),
        // 0x81 is no character of Windows-1252 either.
        Refuses("NeitherUtf8NorWindows1252",
                "BEGIN:VCARD\nVERSION:3.0\nN:ok\nFN:M\x81ller\nEND:VCARD\n", ImportProblem::NotText,
                4),
        Refuses("UnknownCharset", "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=X-NO-SUCH:a\nEND:VCARD\n",
                ImportProblem::UnknownCharset, 3),
    };
}

class VCardReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(VCardReader, GivesItsRecordsOrItsError) {
    const ReaderCase& c = GetParam();
    // With false, a card becomes a device contact unless it carries X-KELVO-SIM; true sends every
    // card to the SIM.
    const ImportReport report = ReadVCards(c.input, false);
    if (c.problem != ImportProblem::None) {
        ASSERT_FALSE(report.ok());
        // Comparing names instead of enum values makes a mismatch print as words.
        EXPECT_EQ(ProblemName(report.error->problem), ProblemName(c.problem));
        EXPECT_EQ(report.error->line, c.line);
        // A refusal gives no partial result: BeginWithoutEnd has a complete first card, yet that
        // contact must not appear either.
        EXPECT_TRUE(report.book.device.empty() && report.book.sim.empty());
        return;
    }
    // The streamed part is evaluated only when the assertion fails, so error is not dereferenced
    // after a successful read.
    ASSERT_TRUE(report.ok()) << ProblemName(report.error->problem) << " line "
                             << report.error->line;
    EXPECT_EQ(report.book.device.size(), c.deviceCount);
    EXPECT_EQ(report.book.sim.size(), c.simCount);
    EXPECT_EQ(report.LeftOutList(), c.leftOut);
    // The size check above does not stop the test, so a reader that returned no contact would
    // otherwise lead to indexing an empty vector.
    if (report.book.device.empty()) return;
    for (const auto& [field, text] : c.first)
        EXPECT_EQ(report.book.device[0].texts[field - 1], text) << "field " << field;
}

// The lambda names each instance after its row, giving for example
// Inputs/VCardReader.GivesItsRecordsOrItsError/MissingVersion, which can be used in a test filter.
INSTANTIATE_TEST_SUITE_P(Inputs, VCardReader, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return param.param.name; });

TEST(VCardReaderValues, PictureBytesOf21And30AndDatesOfEachForm) {
    const ImportReport report = ReadVCards(
        "BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\nSkZJRgAB\r\n\r\n"
        "BDAY:1985-03-12\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=\r\n"
        "BDAY:1985-03-12T10:30:00Z\r\nX-ANNIVERSARY:20000101\r\nEND:VCARD\r\n",
        false);
    ASSERT_TRUE(report.ok());
    ASSERT_EQ(report.book.device.size(), 2u);
    // The two base64 lines join to 16 characters without padding, which makes 12 bytes. The blank
    // line after them ends the value, so BDAY is read as a property again.
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10,
                                            0x4A, 0x46, 0x49, 0x46, 0x00, 0x01};
    EXPECT_EQ(report.book.device[0].extended[1].bytes, jpeg);
    // Dates are days counted from 30 December 1899, with the time of day as the fraction.
    EXPECT_EQ(report.book.device[0].firstDate, 31118.0);
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_EQ(report.book.device[1].extended[1].bytes, png);
    // The same day at 10:30: 10.5 / 24 = 0.4375. The trailing Z shifts nothing.
    EXPECT_EQ(report.book.device[1].firstDate, 31118.4375);
    EXPECT_EQ(report.book.device[1].secondDate, 36526.0);
}

TEST(VCardReaderValues, EverythingOnTheSimTakesTheNameAndFirstNumber) {
    const ImportReport report = ReadVCards(
        "BEGIN:VCARD\nVERSION:3.0\nN:Lovelace;Ada;;;\nTEL;TYPE=work:0123\nTEL;TYPE=cell:+447700\n"
        "END:VCARD\nBEGIN:VCARD\nVERSION:3.0\nFN:Kelvo Service\nTEL;TYPE=work:+4420\nEND:VCARD\n",
        true);
    ASSERT_TRUE(report.ok());
    EXPECT_TRUE(report.book.device.empty());
    ASSERT_EQ(report.book.sim.size(), 2u);
    // The card has no FN, so the name is put together from N, given name first.
    EXPECT_EQ(report.book.sim[0].name, u"Ada Lovelace");
    EXPECT_EQ(report.book.sim[0].number, u"+447700");  // the mobile comes first in the table
    // Neither card has X-KELVO-SIM parameters, so the reader sets this type itself.
    EXPECT_EQ(report.book.sim[0].addressType, 1u);
    EXPECT_EQ(report.book.sim[1].name, u"Kelvo Service");
    // Without a mobile number the work number is taken.
    EXPECT_EQ(report.book.sim[1].number, u"+4420");
}

// Pictures of every length up to a few quanta and past the tail, written
// and read back; and base64 taken or refused wherever white space, padding
// or a stray character falls.
TEST(VCardReaderValues, PictureBytesOfEveryLengthAndBase64OfEachShape) {
    // Eight fixed bytes plus 1 to 40 more give lengths 9 to 48, so each remainder modulo 3, and
    // with it each form of base64 padding, comes up many times.
    for (std::size_t size = 1; size <= 40; ++size) {
        backupfile::DeviceContactRecord record;
        record.texts[3].assign(1, u'P');
        record.extended[1].bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        // The filler depends on both position and size, so a lost, repeated or swapped byte shows
        // up: size 2 appends 2 and then 39. The cast keeps the low eight bits.
        for (std::size_t i = 0; record.extended[1].bytes.size() < size + 8; ++i)
            record.extended[1].bytes.push_back(static_cast<std::uint8_t>(i * 37 + size));
        for (const VCardVersion version : {VCardVersion::V4, VCardVersion::V3}) {
            // The empty last argument is the UID, which leaves the UID line out of the card.
            const ImportReport report = ReadVCards(WriteVCard(record, version, {}), false);
            ASSERT_TRUE(report.ok()) << size;
            ASSERT_EQ(report.book.device.size(), 1u);
            EXPECT_EQ(report.book.device[0].extended[1].bytes, record.extended[1].bytes) << size;
        }
    }
    // Nine bytes: a PNG head and 'A'. No bytes: the value was refused.
    const std::vector<std::uint8_t> nine = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 'A'};
    const std::vector<std::uint8_t> ten = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 'A', 'A'};
    // Expected for "iVBORw0KGgp=": the last group holds two bytes, and the leftover low bits of
    // its 'p' are dropped even though they are not zero.
    const std::vector<std::uint8_t> eight(nine.begin(), nine.end() - 1);
    const std::vector<std::uint8_t> none;
    // Padding may be complete or missing altogether, so "QQ==" and "QQ" both add one 'A', but a
    // lone "=" after "QQ" is refused. So are padding after a full group, data after padding, and a
    // single leftover character, whose six bits make no byte.
    const struct {
        std::string value;
        // A reference to one of the vectors above, which must outlive this table.
        const std::vector<std::uint8_t>& bytes;
    } cases[] = {
        {"iVBORw0KGgpB", nine},    {"iVBO Rw0K GgpB", nine},  {"iVBORw0KGg pB", nine},
        {" iVBORw0KGgpB ", nine},  {"iVBORw0KGgpBQQ==", ten}, {"iVBORw0KGgpBQQ", ten},
        {"iVBORw0KGgp=", eight},   {"iVBORw0KGgpB==", none},  {"iVBO*w0KGgpB", none},
        {"iVBORw0KGgp!", none},    {"iVBORw0=KGgpB", none},   {"iVBORw0KGgpBQ", none},
        {"iVBORw0KGgpBQQ=", none}, {"iVBORw0KGgpBQ==", none}, {"iVBORw0KGgpBQQ==iVBO", none},
    };
    for (const auto& c : cases) {
        std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:P\r\nPHOTO;ENCODING=b:";
        card.append(c.value).append("\r\nEND:VCARD\r\n");
        const ImportReport report = ReadVCards(card, false);
        // A refused picture value does not refuse the file: the contact is still there, only
        // without picture bytes.
        ASSERT_TRUE(report.ok()) << c.value;
        ASSERT_EQ(report.book.device.size(), 1u);
        EXPECT_EQ(report.book.device[0].extended[1].bytes, c.bytes) << c.value;
    }
}

TEST(VCardReaderValues, TextsTooLongForABackupAreCutAndCounted) {
    std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Long\r\nNOTE:";
    card += std::string(6000, 'a') + "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\nFN:";
    card += std::string(120, 'b') + "\r\nX-KELVO-SIM:1\r\nEND:VCARD\r\n";
    // Not const, because FitToBackup shortens the texts inside the book.
    ImportReport report = ReadVCards(card, false);
    ASSERT_TRUE(report.ok());
    // One for the note of 6000 characters and one for the SIM name of 120; texts that fit are not
    // counted.
    EXPECT_EQ(FitToBackup(report.book), 2u);
    EXPECT_EQ(report.book.device[0].texts[47].size(), 5000u);
    EXPECT_EQ(report.book.sim[0].name.size(), 100u);
}

// Every card starts from an empty contact, and its properties from empty
// ones, whatever the cards before it held.
TEST(VCardReaderValues, EachCardIsReadIntoAnEmptyContact) {
    // The first card fills many fields, so anything that leaks shows up in the sparse cards behind
    // it. The quoted colon in X-A must not end the parameters, or the number would start too
    // early.
    const std::string cards =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada Lovelace\r\nN:Lovelace;Ada;;;\r\n"
        "TEL;TYPE=work,fax;X-A=\"x:y\";X-B=1,2:+44 1\r\nNOTE:long note\\, here\r\n"
        "BDAY:1985-03-12\r\nX-KELVO-ITEM:7\r\nX-KELVO-CUSTOMERID:C1\r\n"
        "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;Bob;;;\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Gym\r\nTEL;TYPE=cell:01632\r\n"
        "X-KELVO-SIM;X-ADDRESS-TYPE=1;X-NUMBERING-PLAN=1:1\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Pool\r\nX-KELVO-SIM:1\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:555\r\nEND:VCARD\r\n";
    const ImportReport report = ReadVCards(cards, false);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report.LeftOutList(), "");
    ASSERT_EQ(report.book.device.size(), 3u);
    ASSERT_EQ(report.book.sim.size(), 2u);
    // Field 17, the work fax: the comma list "work,fax" counts as two types of the same number.
    EXPECT_EQ(report.book.device[0].texts[16], u"+44 1");
    EXPECT_EQ(report.book.device[0].extended[2].text, u"C1");
    // The second and third device contacts, with the one text each may hold. A name from N also
    // fills the file-as text, while a bare telephone number leaves it empty.
    const struct {
        std::size_t field;
        std::u16string text;
        std::u16string fileAs;
    } alone[] = {{2, u"Bob", u"Bob"}, {11, u"555", u""}};
    for (std::size_t i = 0; i < 2; ++i) {
        // The index starts at 0 and skips the first contact, so adding 2 gives the contact's place
        // counted from 1.
        SCOPED_TRACE("contact " + std::to_string(i + 2));
        testing::ExpectOnlyTextAndFileAs(report.book.device[i + 1], alone[i].field, alone[i].text,
                                         alone[i].fileAs);
    }
    EXPECT_EQ(report.book.sim[0].name, u"Gym");
    EXPECT_EQ(report.book.sim[0].number, u"01632");
    EXPECT_EQ(report.book.sim[0].addressType, 1u);
    EXPECT_EQ(report.book.sim[1].name, u"Pool");
    // Pool comes right after Gym, so Gym's number or address type appearing here would mean that
    // state was carried over. With no TEL and no parameters, the type is 2 and the plan 4.
    EXPECT_EQ(report.book.sim[1].number, u"");
    EXPECT_EQ(report.book.sim[1].addressType, 2u);
    EXPECT_EQ(report.book.sim[1].numberingPlan, 4u);
}

// No time is measured, so a reader whose cost grows too fast with the input shows only as a slow
// or stuck test.
TEST(VCardReaderValues, AHundredThousandCards) {
    std::string cards;
    for (int i = 0; i < 100000; ++i)
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Contact " + std::to_string(i) +
                 "\r\nTEL;TYPE=cell:+1555" + std::to_string(i) + "\r\nEND:VCARD\r\n";
    const ImportReport report = ReadVCards(cards, false);
    ASSERT_TRUE(report.ok());
    // Stops the test on a wrong count, since the lines below index the last contact.
    ASSERT_EQ(report.book.device.size(), 100000u);
    EXPECT_EQ(report.book.device[99999].texts[24], u"Contact 99999");
    EXPECT_EQ(report.book.device[99999].texts[10], u"+155599999");
}

}  // namespace
}  // namespace kelvo::contacts_export
