// Readers and writers nobody here wrote: Python's vobject must read every
// exported card and see what the backup file holds; the cards vobject
// writes must import. Perl's Text::vCard reads the same files.
#include <gtest/gtest.h>
#include <kelvo/testing/temp_folder.h>
#include <kelvo/testing/test_files.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo_backup.h"
#include "fixture_records.h"
#include "handheld/core/text.h"
#include "kelvo/contacts_export/csv.h"
#include "kelvo/contacts_export/import.h"
#include "kelvo/contacts_export/vcard.h"

namespace kelvo::contacts_export::testing {
namespace {

namespace bf = backupfile;

std::string Quote(std::u16string_view text) {
    std::string out = "\"";
    for (const char c : handheld::ToUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string List(const std::vector<std::u16string>& texts) {
    std::string out = "[";
    for (const auto& text : texts) {
        if (out.size() > 1) out += ',';
        out += Quote(text);
    }
    return out + "]";
}

bool IsPng(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() > 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N';
}

bool PlainText(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')) return false;
        if (c == u'\n' && (i == 0 || text[i - 1] != u'\r')) return false;
        if (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') return false;
    }
    return true;
}

constexpr std::size_t kNumberFields[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 42};
constexpr std::size_t kMailFields[] = {21, 22, 23};

// What any reader should see of a record, straight from its fields.
std::string Expectation(const bf::DeviceContactRecord& r) {
    const auto text = [&](std::size_t field) { return r.texts[field - 1]; };
    std::vector<std::u16string> tels;
    for (const std::size_t field : kNumberFields)
        if (!text(field).empty()) tels.push_back(text(field));
    if (r.extended[9].present) tels.push_back(r.extended[9].text);
    std::vector<std::u16string> emails;
    for (const std::size_t field : kMailFields)
        if (!text(field).empty()) emails.push_back(text(field));
    std::string adr = "{";
    for (const auto& [kind, first] : {std::pair{"home", 26}, {"work", 31}, {"other", 36}}) {
        std::vector<std::u16string> parts;
        bool any = false;
        for (std::size_t k = 0; k < 5; ++k) {
            parts.push_back(text(static_cast<std::size_t>(first) + k));
            any = any || !parts.back().empty();
        }
        if (any) adr += std::string(adr.size() > 1 ? "," : "") + "\"" + kind + "\":" + List(parts);
    }
    adr += "}";
    std::string json = "{\"n\":" + List({text(4), text(2), text(3), text(1), text(5)}) +
                       ",\"tel\":" + List(tels) + ",\"email\":" + List(emails) + ",\"adr\":" + adr;
    json += ",\"bday\":" +
            (r.firstDate == bf::kNoDate ? std::string("null") : std::to_string(r.firstDate));
    const auto& picture = r.extended[1].bytes;
    if (IsPng(picture)) {
        std::string hex;
        char two[3];
        for (const std::uint8_t b : picture) {
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        json += ",\"photo\":\"" + hex + "\"";
    }
    if (PlainText(text(48))) json += ",\"note\":" + Quote(text(48));
    return json + "}";
}

std::string Expectations(const ContactBook& book) {
    std::string json = "[";
    for (const auto& record : book.device) {
        if (json.size() > 1) json += ',';
        json += Expectation(record);
    }
    for (const auto& entry : book.sim)
        json += std::string(json.size() > 1 ? "," : "") + "{\"fn\":" + Quote(entry.name) +
                ",\"tel\":" + (entry.number.empty() ? "[]" : List({entry.number})) + "}";
    return json + "]";
}

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Export {
    std::string name;
    ContactBook (*book)();
    VCardVersion version;
};

ContactBook DemoBook() { return ReadBackupBook(DemoBackupFile()).value_or(ContactBook{}); }
ContactBook Fixture() {
    return ReadBackupBook(WriteBackupBook(FixtureBook())).value_or(ContactBook{});
}

void PrintTo(const Export& e, std::ostream* out) { *out << e.name; }

class IndependentReaders : public ::testing::TestWithParam<Export> {};

TEST_P(IndependentReaders, VobjectReadsEveryCardAndSeesTheBackupsValues) {
    const ContactBook book = GetParam().book();
    ASSERT_FALSE(book.device.empty());
    const kelvo::testing::TempFolder folder("kelvo-contacts");
    kelvo::testing::WriteText(folder.path() / "cards.vcf",
                              WriteVCards(book, {}, GetParam().version));
    kelvo::testing::WriteText(folder.path() / "expected.json", Expectations(book));
    EXPECT_EQ(
        Shell("/usr/bin/python3 " KELVO_VOBJECT_CHECK " " + (folder.path() / "cards.vcf").string() +
              " " + (folder.path() / "expected.json").string()),
        0);
}

TEST_P(IndependentReaders, PerlTextVCardReadsEveryCard) {
    const ContactBook book = GetParam().book();
    const kelvo::testing::TempFolder folder("kelvo-contacts");
    kelvo::testing::WriteText(folder.path() / "cards.vcf",
                              WriteVCards(book, {}, GetParam().version));
    const std::size_t cards = book.device.size() + book.sim.size();
    std::size_t numbers = 0;
    for (const auto& record : book.device) {
        for (const std::size_t field : kNumberFields)
            numbers += record.texts[field - 1].empty() ? 0u : 1u;
        numbers += record.extended[9].present ? 1u : 0u;
    }
    for (const auto& entry : book.sim) numbers += entry.number.empty() ? 0u : 1u;
    EXPECT_EQ(
        Shell("/usr/bin/perl " KELVO_TEXT_VCARD_CHECK " " + (folder.path() / "cards.vcf").string() +
              " " + std::to_string(cards) + " " + std::to_string(numbers)),
        0);
}

INSTANTIATE_TEST_SUITE_P(Exports, IndependentReaders,
                         ::testing::Values(Export{"Demo_VCard4", DemoBook, VCardVersion::V4},
                                           Export{"Demo_VCard3", DemoBook, VCardVersion::V3},
                                           Export{"Fixture_VCard4", Fixture, VCardVersion::V4},
                                           Export{"Fixture_VCard3", Fixture, VCardVersion::V3}),
                         [](const auto& param) { return param.param.name; });

TEST(IndependentWriters, CardsVobjectWritesImport) {
    const kelvo::testing::TempFolder folder("kelvo-contacts");
    const auto path = folder.path() / "vobject.vcf";
    ASSERT_EQ(Shell("/usr/bin/python3 " KELVO_VOBJECT_CHECK " --write " + path.string()), 0);
    const std::vector<std::uint8_t> bytes = kelvo::testing::ReadBytes(path);
    const ImportReport report = ReadVCards(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false);
    ASSERT_TRUE(report.ok()) << ProblemName(report.error->problem) << " line "
                             << report.error->line;
    EXPECT_EQ(report.LeftOutList(), "");
    ASSERT_EQ(report.book.device.size(), 3u);
    const auto& jurgen = report.book.device[2];
    EXPECT_EQ(jurgen.texts[1], u"Jürgen");
    EXPECT_EQ(jurgen.texts[3], u"Müller");
    EXPECT_EQ(jurgen.texts[24], u"Müller, Jürgen");
    EXPECT_EQ(jurgen.texts[10], u"+44 20 7946 0002");
    EXPECT_EQ(jurgen.texts[20], u"jürgen@example.org");
    EXPECT_EQ(jurgen.texts[25], u"2 Main Street");
    EXPECT_EQ(jurgen.texts[26], u"Springfield");
    EXPECT_EQ(jurgen.texts[29], u"USA");
    EXPECT_EQ(jurgen.texts[47], u"first line\r\nsecond, with a comma; and semicolon");
    EXPECT_EQ(jurgen.firstDate, 22717.0);  // 1962-03-12
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (int i = 0; i < 256; ++i) png.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(jurgen.extended[1].bytes, png);
}

TEST(IndependentWriters, CardsVobjectWritesComeBackThroughABackupFileAsVobjectWroteThem) {
    const kelvo::testing::TempFolder folder("kelvo-contacts");
    const auto written = folder.path() / "vobject.vcf";
    ASSERT_EQ(Shell("/usr/bin/python3 " KELVO_VOBJECT_CHECK " --write " + written.string()), 0);
    const std::vector<std::uint8_t> bytes = kelvo::testing::ReadBytes(written);
    ImportReport report = ReadVCards(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(FitToBackup(report.book), 0u);
    const auto book = ReadBackupBook(WriteBackupBook(report.book));
    ASSERT_TRUE(book);
    for (const auto& [name, version] :
         {std::pair{"again4.vcf", VCardVersion::V4}, std::pair{"again3.vcf", VCardVersion::V3}}) {
        const auto again = folder.path() / name;
        kelvo::testing::WriteText(again, WriteVCards(*book, {}, version));
        EXPECT_EQ(Shell("/usr/bin/python3 " KELVO_VOBJECT_CHECK " --same " + written.string() +
                        " " + again.string()),
                  0)
            << name;
    }
}

// ---- CSV: Python's csv module ----

std::string CsvCell(const std::u16string& text) { return Quote(text.substr(0, kMaxCellUnits)); }

// The cells of each row that any reader should see, straight from the records.
std::string CsvExpectations(const ContactBook& book) {
    std::string json = "[";
    for (const auto& r : book.device) {
        if (json.size() > 1) json += ',';
        json += "{\"First Name\":" + CsvCell(r.texts[1]) + ",\"Last Name\":" + CsvCell(r.texts[3]) +
                ",\"Notes\":" + CsvCell(r.texts[47]) + ",\"Mobile Phone\":" + CsvCell(r.texts[10]) +
                ",\"E-mail Address\":" + CsvCell(r.texts[20]) +
                ",\"Account\":" + CsvCell(r.extended[5].text) + ",\"Kelvo SIM\":\"\"}";
    }
    for (const auto& entry : book.sim) {
        if (json.size() > 1) json += ',';
        json += "{\"Name\":" + CsvCell(entry.name) + ",\"First Name\":" + CsvCell(entry.name) +
                ",\"Mobile Phone\":" + CsvCell(entry.number) + ",\"Kelvo SIM\":\"1\"}";
    }
    return json + "]";
}

ContactBook WithTextsTooLongForACell() {
    ContactBook book = Fixture();
    backupfile::DeviceContactRecord record;
    record.texts[1] = u"Long";
    record.extended[5] = {true, std::u16string(40000, u'x'), {}};
    book.device.push_back(record);
    return book;
}

TEST(IndependentCsvReader, PythonReadsEveryCsvWeWriteAsTheRecordsHoldIt) {
    using Make = ContactBook (*)();
    for (const auto& [name, make] :
         {std::pair<const char*, Make>{"demo", DemoBook},
          std::pair<const char*, Make>{"fixture", Fixture},
          std::pair<const char*, Make>{"long", WithTextsTooLongForACell}}) {
        const ContactBook book = make();
        const kelvo::testing::TempFolder folder("kelvo-contacts");
        kelvo::testing::WriteText(folder.path() / "ours.csv", WriteCsv(book, {}));
        kelvo::testing::WriteText(folder.path() / "expected.json", CsvExpectations(book));
        EXPECT_EQ(
            Shell("/usr/bin/python3 " KELVO_CSV_CHECK " " + (folder.path() / "ours.csv").string() +
                  " " + (folder.path() / "expected.json").string()),
            0)
            << name;
    }
}

// What the import made of each row, for the reader to look its values up in.
std::string Imported(const ImportReport& report) {
    std::string json = "[";
    for (const auto& r : report.book.device) {
        if (json.size() > 1) json += ',';
        std::vector<std::u16string> texts(r.texts.begin(), r.texts.end());
        for (const auto& value : r.extended) texts.push_back(value.text);
        json += "{\"texts\":" + List(texts) + ",\"dates\":[" + std::to_string(r.firstDate) + "," +
                std::to_string(r.secondDate) + "],\"leftOut\":[";
        bool first = true;
        for (const auto& [column, count] : report.leftOut) {
            json +=
                std::string(first ? "" : ",") + Quote(std::u16string(column.begin(), column.end()));
            first = false;
        }
        json += "]}";
    }
    return json + "]";
}

TEST(IndependentCsvReader, EveryValueOfGoogleAndOutlookFilesIsImportedOrReported) {
    for (const auto& [file, encoding] :
         {std::pair{"google_older.csv", "utf-8"}, std::pair{"google_newer.csv", "utf-8"},
          std::pair{"outlook.csv", "utf-8"}, std::pair{"outlook_windows1252.csv", "cp1252"}}) {
        const std::string path = std::string(KELVO_CONTACTS_FIXTURES) + "/" + file;
        const std::vector<std::uint8_t> bytes = kelvo::testing::ReadBytes(path);
        const ImportReport report = ReadContacts(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file,
            false);
        ASSERT_TRUE(report.ok()) << file;
        const kelvo::testing::TempFolder folder("kelvo-contacts");
        kelvo::testing::WriteText(folder.path() / "imported.json", Imported(report));
        EXPECT_EQ(Shell("/usr/bin/python3 " KELVO_CSV_CHECK " --imported " + path + " " + encoding +
                        " " + (folder.path() / "imported.json").string()),
                  0)
            << file;
    }
}

}  // namespace
}  // namespace kelvo::contacts_export::testing
