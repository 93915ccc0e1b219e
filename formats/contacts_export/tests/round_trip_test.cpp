// A backup file taken to vCard (4.0 and 3.0) and back is the same file,
// byte for byte; a vCard taken to a backup file and back is the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "card_mapping.h"
#include "demo_backup.h"
#include "fixture_records.h"
#include "kelvo/backupfile/check.h"
#include "kelvo/contacts_export/csv.h"
#include "kelvo/contacts_export/vcard.h"
#include "vcard_syntax.h"

namespace kelvo::contacts_export::testing {
namespace {

// One input of the round trip tests. `make` is a plain function pointer, so the parameter list
// stays cheap and the bytes are built inside the test that uses them. `name` becomes part of a
// gtest test name, so it must be unique among the files and hold only letters, digits or
// underscores.
struct FileCase {
    std::string name;
    std::vector<std::uint8_t> (*make)();
};

std::vector<std::uint8_t> FixtureFile() { return WriteBackupBook(FixtureBook()); }

// Records drawn from values that are hard to carry, in every field and
// every mix: escapes, line breaks of each kind, control characters,
// surrogates, "tel:", lists, numbers of one kind with gaps, dates without a
// calendar form, "file as" names of each kind. The same records every run.
std::vector<std::uint8_t> MixedFile() {
    // Order matters here: plain records draw only from the first five entries, through `pick(5)`,
    // while the others draw from the whole table. A new text that is hard to carry belongs after
    // the fifth entry.
    static const std::u16string kTexts[] = {
        u"Ada",        u"Lovelace", u"semi;colon",    u"back\\slash",       u"\u00E9 \u65E5\u672C",
        u"a,b",        u"a, b",     u"line\r\nbreak", u"lone\nfeed",        u"lone\rreturn",
        u"tab\there",  u"bell\x07", u"del\x7F",       u"face \xD83D\xDE00", u"lone \xD83D",
        u"tel:+1 555", u"TEL:+2",   u"+44 20 7946",   u"colon:x",           u"quote\"",
        u"\\n",        u"x-radio"};
    // The standard fixes the output of `std::mt19937` for a given seed, and `pick` takes a plain
    // remainder of it, so every platform builds the same records. A draw added or removed anywhere
    // below shifts all values drawn after it.
    std::mt19937 random(20270104);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // The first five are plain: most records hold nothing else, so that
    // each of the others is seen alone too.
    bool plain = false;
    const auto text = [&] { return kTexts[pick(plain ? 5 : std::size(kTexts))]; };
    ContactBook book;
    book.hasDeviceSection = true;
    for (int i = 0; i < 900; ++i) {
        // Records 0, 3, 6 and so on, 300 of the 900, draw texts from the whole table; the other
        // 600 are plain. The flag steers `text()` alone, so odd dates, item values and byte
        // streams turn up in plain records too.
        plain = i % 3 != 0;
        backupfile::DeviceContactRecord r;
        for (std::size_t k = 0; k < backupfile::kStoreTextCount; ++k)
            if (pick(4) == 0) r.texts[k] = text();
        // Built after the loop because it combines texts the loop has just set: index 3, a comma
        // and index 1 (Lovelace, Ada), or index 1 alone. When both are empty the second choice is
        // a bare ", ". The assignment below replaces whatever the loop put at index 24.
        const std::u16string fileAs[] = {u"", r.texts[3] + u", " + r.texts[1], r.texts[1], text()};
        r.texts[24] = fileAs[pick(4)];
        // Each of the two dates picks on its own from these six, so one may be `kNoDate` while the
        // other is set. The files are compared byte for byte, so even 1e-300 has to come back
        // exactly.
        const double dates[] = {backupfile::kNoDate, 31000.0,  31000.75, 1e-300,
                                -700000.0,           2958466.0};
        r.firstDate = dates[pick(6)];
        r.secondDate = dates[pick(6)];
        r.itemValue = pick(3) == 0 ? static_cast<std::uint32_t>(random()) : 0;
        for (std::size_t e = 0; e < backupfile::kExtendedPropertyCount; ++e) {
            // Three times in four the property keeps its default state, which gives the records
            // gaps between the properties they do hold.
            if (pick(4) != 0) continue;
            auto& value = r.extended[e];
            if (backupfile::IsStreamProperty(backupfile::kExtendedProperties[e])) {
                value.bytes =
                    pick(2) == 0 ? std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1}
                                 : std::vector<std::uint8_t>{1, 2, 3};
                value.present = true;
            } else {
                value.present = true;
                // One time in three the property is present with an empty text. That is a
                // different state from an absent property, and `FirstDifference` reports the two
                // as different.
                value.text = pick(3) == 0 ? std::u16string() : text();
            }
        }
        book.device.push_back(std::move(r));
    }
    return WriteBackupBook(book);
}

const std::vector<FileCase>& Files() {
    // Built on the first call and then shared by the parameterized suite and the `CardLines` test,
    // so a file added here is covered by both.
    static const std::vector<FileCase> files = {
        {"Demo", DemoBackupFile}, {"Fixture", FixtureFile}, {"Mixed", MixedFile}};
    return files;
}

// Takes a backup file to vCard text and back. It returns a value, so it can use only the `EXPECT_`
// macros; an unreadable file records a failure and returns no bytes, before the missing book could
// be dereferenced.
std::vector<std::uint8_t> ThroughVCard(const std::vector<std::uint8_t>& file,
                                       VCardVersion version) {
    const auto book = ReadBackupBook(file);
    EXPECT_TRUE(book.has_value());
    if (!book) return {};
    ImportReport report = ReadVCards(WriteVCards(*book, {}, version), false);
    EXPECT_TRUE(report.ok()) << ProblemName(report.error->problem) << " line "
                             << report.error->line;
    EXPECT_EQ(report.LeftOutList(), "");
    // The book came out of a backup file, so after the trip nothing in it should need changing to
    // fit one again. A count other than zero means the vCard step altered a value.
    EXPECT_EQ(FitToBackup(report.book), 0u);
    return WriteBackupBook(report.book);
}

// Which record and field differ first, for a readable failure.
std::string FirstDifference(const std::vector<std::uint8_t>& a,
                            const std::vector<std::uint8_t>& b) {
    // Both files are read again and compared field by field, stopping at the first mismatch. In
    // the message, records and extended properties count from 0 but texts from 1, so "text 25" is
    // `texts[24]`.
    const auto x = ReadBackupBook(a);
    const auto y = ReadBackupBook(b);
    if (!x || !y) return "a file that is not whole";
    // The counts have to agree before the loops below, which index both books with the same `i`.
    if (x->device.size() != y->device.size() || x->sim.size() != y->sim.size())
        return "different record counts";
    for (std::size_t i = 0; i < x->device.size(); ++i) {
        const auto& r = x->device[i];
        const auto& s = y->device[i];
        for (std::size_t k = 0; k < r.texts.size(); ++k)
            if (r.texts[k] != s.texts[k])
                return "device " + std::to_string(i) + " text " + std::to_string(k + 1);
        for (std::size_t k = 0; k < r.extended.size(); ++k)
            if (r.extended[k].present != s.extended[k].present ||
                r.extended[k].text != s.extended[k].text ||
                r.extended[k].bytes != s.extended[k].bytes)
                return "device " + std::to_string(i) + " extended " + std::to_string(k);
        if (r.firstDate != s.firstDate || r.secondDate != s.secondDate)
            return "device " + std::to_string(i) + " dates";
        if (r.itemValue != s.itemValue) return "device " + std::to_string(i) + " item";
    }
    for (std::size_t i = 0; i < x->sim.size(); ++i) {
        const auto& r = x->sim[i];
        const auto& s = y->sim[i];
        if (r.name != s.name || r.number != s.number || r.addressType != s.addressType ||
            r.numberingPlan != s.numberingPlan)
            return "sim " + std::to_string(i);
    }
    // Reached when the compared fields agree although the bytes do not, so the difference lies
    // elsewhere, for instance in which sections the file has.
    return "no record differs";
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of `FileCase`.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const FileCase& file, std::ostream* out) { *out << file.name; }

// Runs each test below once for every pair of file and version: three files and two versions make
// six cases.
class RoundTrip : public ::testing::TestWithParam<std::tuple<FileCase, VCardVersion>> {};

TEST_P(RoundTrip, BackupFileThroughVCardIsTheSameFile) {
    const auto& [files, version] = GetParam();
    const std::vector<std::uint8_t> file = files.make();
    // Together with the check that follows, this makes sure the input is a real, whole backup, so
    // that two empty or broken files cannot pass as equal.
    ASSERT_GT(file.size(), 16u);
    {
        backupfile::MemorySource source(file);
        ASSERT_TRUE(backupfile::CheckBackupFile(source).whole());
    }
    const std::vector<std::uint8_t> back = ThroughVCard(file, version);
    // Comparing to a bool keeps gtest from printing both byte vectors. The streamed message is
    // evaluated only on failure, so the files are read again only then.
    EXPECT_TRUE(back == file) << FirstDifference(back, file);
}

TEST_P(RoundTrip, VCardThroughBackupFileIsTheSameText) {
    const auto& [files, version] = GetParam();
    const auto book = ReadBackupBook(files.make());
    ASSERT_TRUE(book);
    const std::string cards = WriteVCards(*book, {}, version);
    ImportReport report = ReadVCards(cards, false);
    ASSERT_TRUE(report.ok());
    // The book goes through real backup bytes instead of straight back to the vCard writer, so a
    // value the backup format could not hold would change the text.
    const auto again = ReadBackupBook(WriteBackupBook(report.book));
    ASSERT_TRUE(again);
    const std::string back = WriteVCards(*again, {}, version);
    // The four-iterator form of `std::mismatch` stops at the shorter text. If one text is the
    // beginning of the other, the offset shown is the length of the shorter one.
    EXPECT_TRUE(back == cards)
        << "first difference at "
        << std::mismatch(back.begin(), back.end(), cards.begin(), cards.end()).first - back.begin();
}

INSTANTIATE_TEST_SUITE_P(Files, RoundTrip,
                         ::testing::Combine(::testing::ValuesIn(Files()),
                                            ::testing::Values(VCardVersion::V4, VCardVersion::V3)),
                         [](const auto& param) {
                             // Gives names such as `Demo_VCard4`.
                             return std::get<0>(param.param).name +
                                    (std::get<1>(param.param) == VCardVersion::V4 ? "_VCard4"
                                                                                  : "_VCard3");
                         });

// A card written line by line as it is made is the card built whole and
// then written, for every record that needs no exact copies, one set of
// lines kept from card to card.
TEST(CardLines, WriteWhatTheWholeCardWrites) {
    for (const FileCase& file : Files()) {
        const auto book = ReadBackupBook(file.make());
        ASSERT_TRUE(book);
        for (const VCardVersion version : {VCardVersion::V4, VCardVersion::V3}) {
            // Kept across records on purpose: anything left in it from one card would appear in
            // the next and differ from `whole`, which starts empty each time.
            detail::CardLines lines;
            std::size_t direct = 0;
            for (std::size_t i = 0; i < book->device.size(); ++i) {
                const backupfile::DeviceContactRecord& record = book->device[i];
                // Records that need exact copies are passed over, since the equality is claimed
                // only for the rest. `direct` counts those compared, and the check after the loop
                // fails if a file had none.
                if (!detail::ComesBackWhole(record, version)) continue;
                ++direct;
                std::string written;
                detail::AppendDeviceCard(record, version, "urn:uuid:x", lines, written);
                std::string whole;
                detail::WriteCard(detail::DeviceCard(record, version), whole, "urn:uuid:x");
                ASSERT_EQ(written, whole) << file.name << " record " << i;
            }
            EXPECT_GT(direct, 0u) << file.name;
        }
    }
}

// The text of a line as it is written: escapes, every kind of line break,
// dropped control characters, UTF-8 of pairs and U+FFFD of lone surrogates.
TEST(RoundTripTexts, EachTextIsWrittenAsTheseBytes) {
    // `field` counts from 1, as in `texts[field - 1]`, and `line` is the full expected line
    // without its line end. A CR LF pair gives one `\n` escape, while a lone CR or LF gives one
    // each; a tab stays but the other control characters vanish.
    const struct {
        std::size_t field;
        std::u16string text;
        std::string line;
    } cases[] = {
        {48, u"a,b;c\\d", "NOTE:a\\,b\\;c\\\\d"},
        {48, u"one\r\ntwo\rthree\nfour\r", "NOTE:one\\ntwo\\nthree\\nfour\\n"},
        {48, u"tab\there\x01\x1F\x7F end", "NOTE:tab\there end"},
        {48, u"\u00e9\u20ac\U0001F600", "NOTE:\u00e9\u20ac\U0001F600"},
        {48,
         std::u16string(u"a") + char16_t{0xD800} + u"b" + char16_t{0xDC00} + u"c" +
             char16_t{0xD83D},
         "NOTE:a\uFFFDb\uFFFDc\uFFFD"},
        {25, u"Doe, J;r", "FN:Doe\\, J\\;r"},
        {11, u"+1;555", "TEL;TYPE=cell:+1\\;555"},
        {2, u"Ada", "N:Lovelace;Ada;;;"},
        {7, u"A;B", "ORG:A\\;B"},
    };
    for (const auto& c : cases) {
        backupfile::DeviceContactRecord record = EmptyRecord();
        // Set before the text of the case, so every card has this name unless the case itself
        // writes field 4. The case for field 2 relies on it: "Ada" is expected as
        // `N:Lovelace;Ada;;;`.
        record.texts[3] = u"Lovelace";
        record.texts[c.field - 1] = c.text;
        for (const VCardVersion version : {VCardVersion::V4, VCardVersion::V3}) {
            const std::string card = WriteVCard(record, version, {});
            // Everything up to and including the first colon, parameters too, such as
            // `TEL;TYPE=cell:`. Searching for it behind a CR LF matches only at the start of a
            // line, never inside a value.
            const std::string name = c.line.substr(0, c.line.find(':') + 1);
            const std::size_t at = card.find("\r\n" + name);
            ASSERT_NE(at, std::string::npos) << c.line << "\n" << card;
            // `at + 2` steps over the CR LF that was matched, and the length runs to the next CR
            // LF. A folded line would be cut at its first fold, so the texts of the cases must
            // stay short.
            EXPECT_EQ(card.substr(at + 2, card.find("\r\n", at + 2) - at - 2), c.line) << card;
        }
    }
}

TEST(RoundTripSections, ExportOfOneSectionImportsAsThatSectionAlone) {
    const auto book = ReadBackupBook(DemoBackupFile());
    ASSERT_TRUE(book);
    // Without entries in both sections, the size comparisons below could hold as 0 == 0 and show
    // nothing.
    ASSERT_FALSE(book->sim.empty());
    ASSERT_FALSE(book->device.empty());

    // The first flag selects the device section and the second the SIM section. A section left out
    // must come back as absent, which is why the flag is checked and not just an empty list.
    const ImportReport simOnly =
        ReadVCards(WriteVCards(*book, {false, true}, VCardVersion::V4), false);
    ASSERT_TRUE(simOnly.ok());
    EXPECT_FALSE(simOnly.book.hasDeviceSection);
    EXPECT_EQ(simOnly.book.sim.size(), book->sim.size());

    const ImportReport deviceOnly =
        ReadVCards(WriteVCards(*book, {true, false}, VCardVersion::V3), false);
    ASSERT_TRUE(deviceOnly.ok());
    EXPECT_FALSE(deviceOnly.book.hasSimSection);
    EXPECT_EQ(deviceOnly.book.device.size(), book->device.size());
}

TEST(RoundTripCsv, EveryValueOfTheDemoComesBack) {
    const auto file = DemoBackupFile();
    const auto book = ReadBackupBook(file);
    ASSERT_TRUE(book);
    CsvWriteReport written;
    ImportReport report = ReadCsv(WriteCsv(*book, {}, &written), false);
    ASSERT_TRUE(report.ok()) << ProblemName(report.error->problem) << " line "
                             << report.error->line;
    EXPECT_EQ(report.LeftOutList(), "");
    ASSERT_EQ(report.book.device.size(), book->device.size());
    ASSERT_EQ(report.book.sim.size(), book->sim.size());
    // CSV has no way to tell an empty extended text from none (the demo's
    // one empty "Hobbies"), and pictures and sounds stay in vCard alone.
    ContactBook expected = *book;
    // Counts the values with bytes while the loop takes them out of `expected`. Resetting such a
    // value also clears `present`; the last line of the loop then turns a present but empty text
    // into an absent one.
    std::size_t streams = 0;
    for (auto& record : expected.device) {
        for (auto& value : record.extended) {
            streams += value.bytes.empty() ? 0u : 1u;
            if (!value.bytes.empty()) value = {};
            if (value.present && value.text.empty()) value.present = false;
        }
    }
    // The demo has to hold at least one stream, or the comparison of `streamsLeftOut` would prove
    // nothing.
    EXPECT_GT(streams, 0u);
    EXPECT_EQ(written.streamsLeftOut, streams);
    EXPECT_EQ(written.cellsCut, 0u);
    FitToBackup(report.book);
    EXPECT_TRUE(WriteBackupBook(report.book) == WriteBackupBook(expected));
}

}  // namespace
}  // namespace kelvo::contacts_export::testing
