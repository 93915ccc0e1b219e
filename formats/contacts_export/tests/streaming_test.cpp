// Contacts read and written one at a time: the bytes are those of the
// whole-book readers and writers, and every bound of an import stops the
// reading where it is passed, on inputs that would never end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "demo_backup.h"
#include "fixture_records.h"
#include "kelvo/contacts_export/backup_stream.h"
#include "kelvo/contacts_export/contacts_reader.h"
#include "kelvo/contacts_export/contacts_writer.h"
#include "kelvo/contacts_export/csv.h"
#include "kelvo/contacts_export/import.h"
#include "kelvo/contacts_export/vcard.h"

namespace kelvo::contacts_export::testing {
namespace {

namespace bf = backupfile;

// `head` once, then `line` for ever; counts what it handed out.
class EndlessSource final : public bf::ByteSource {
public:
    // `line` must not be empty, because `Read` takes a remainder by its length.
    EndlessSource(std::string head, std::string line)
        : head_(std::move(head)), line_(std::move(line)) {}
    // Fills the whole buffer on every call and never reports an end, so only the reader's own
    // checks can stop an import. With the 13 bytes of "BEGIN:VCARD\r\n" as head, position 13 is
    // the first byte of `line_`, and after its last byte the line starts over.
    std::size_t Read(std::span<std::uint8_t> into) override {
        for (std::size_t i = 0; i < into.size(); ++i) {
            const std::string& from = at_ < head_.size() ? head_ : line_;
            const std::size_t offset =
                at_ < head_.size() ? at_ : (at_ - head_.size()) % line_.size();
            into[i] = static_cast<std::uint8_t>(from[offset]);
            ++at_;
        }
        return into.size();
    }
    std::uint64_t handedOut() const { return at_; }

private:
    std::string head_;
    std::string line_;
    // Both the read position and the total handed out, which the tests compare with the bounds.
    std::uint64_t at_ = 0;
};

// One endless input with the limits it runs under and the error expected from it. `errorLine`
// counts from 1, and `text` is the complete message, so a change of wording in `ErrorText` has to
// be repeated in the cases.
struct BoundCase {
    std::string name;
    std::string head;
    std::string line;
    ImportLimits limits;
    ImportProblem problem;
    std::size_t errorLine;
    std::string text;  // ErrorText says
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

ImportLimits Limits(std::uint64_t fileBytes, std::size_t contacts, std::size_t contactBytes) {
    return ImportLimits{fileBytes, contacts, contactBytes};
}

class Bounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(Bounds, StopTheReadingWhereTheyArePassed) {
    const BoundCase& c = GetParam();
    EndlessSource source(c.head, c.line);
    ContactsReader reader(source, "endless", false, InputKind::Guess, c.limits);
    ContactsReader::Found found;
    // Contacts read before the bound are dropped. The source has no end, so a bound that did not
    // work would show as a test that never finishes rather than as a failed check.
    while ((found = reader.Next()) == ContactsReader::Found::Device ||
           found == ContactsReader::Found::Sim) {
    }
    ASSERT_EQ(found, ContactsReader::Found::Error);
    const ImportError& error = *reader.report().error;
    EXPECT_EQ(error.problem, c.problem) << ProblemName(error.problem);
    // For an oversized contact the line depends on the input: a card with endless separate notes
    // is reported at its first line, 1, but a single endless or endlessly folded line at the line
    // where it begins, 2.
    EXPECT_EQ(error.line, c.errorLine);
    EXPECT_EQ(ErrorText(error), c.text);
    // Read while checked: not much past the bound (a block of the reader).
    EXPECT_LT(source.handedOut(), std::min<std::uint64_t>(c.limits.fileBytes, 1 << 24) + (1 << 20));
}

INSTANTIATE_TEST_SUITE_P(
    EndlessInputs, Bounds,
    ::testing::Values(
        BoundCase{"CardsPastTheFileSize", "", "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n",
                  Limits(1 << 20, 1'000'000, 1 << 20), ImportProblem::FileTooLarge, 104858,
                  "line 104858: the file is larger than 1 MiB, more than any address book"},
        BoundCase{"CardsPastTheContactCount", "", "BEGIN:VCARD\nFN:A\nEND:VCARD\n",
                  Limits(1 << 30, 1000, 1 << 20), ImportProblem::TooManyContacts, 3001,
                  "line 3001: more than 1000 contacts, more than any address book"},
        BoundCase{"OneCardOfEndlessNotes", "BEGIN:VCARD\r\n", "NOTE:a note\r\n",
                  Limits(1 << 30, 1000, 1 << 16), ImportProblem::ContactTooLarge, 1,
                  "line 1: a contact larger than 64 KiB, more than any address book"},
        BoundCase{"OneEndlessFoldedLine", "BEGIN:VCARD\r\nNOTE:", "\r\n folded",
                  Limits(1 << 30, 1000, 1 << 16), ImportProblem::ContactTooLarge, 2,
                  "line 2: a contact larger than 64 KiB, more than any address book"},
        BoundCase{"OneLineWithoutEnd", "BEGIN:VCARD\r\nNOTE:", "no line end ",
                  Limits(1 << 30, 1000, 1 << 16), ImportProblem::ContactTooLarge, 2,
                  "line 2: a contact larger than 64 KiB, more than any address book"},
        BoundCase{"CsvRowsPastTheContactCount", "First Name\r\n", "Ada\r\n",
                  Limits(1 << 30, 1000, 1 << 16), ImportProblem::TooManyContacts, 1002,
                  "line 1002: more than 1000 contacts, more than any address book"},
        BoundCase{"CsvFieldWithoutItsClosingQuote", "First Name\r\n\"", "no quote ",
                  Limits(1 << 30, 1000, 1 << 16), ImportProblem::ContactTooLarge, 2,
                  "line 2: a contact larger than 64 KiB, more than any address book"},
        BoundCase{"CsvHeaderWithoutEnd", "", "First Name,", Limits(1 << 30, 1000, 1 << 16),
                  ImportProblem::ContactTooLarge, 1,
                  "line 1: a contact larger than 64 KiB, more than any address book"},
        BoundCase{"HeaderNamingNoColumnBeforeEndlessBytes", "hello world\n", "zzzzzzzz",
                  ImportLimits{}, ImportProblem::NoKnownColumn, 1,
                  "line 1: the header names no column of contacts"}),
    [](const auto& each) { return each.param.name; });

// Passes everything on to a `MemoryAside` and notes how much was put aside, so the test can tell
// whether the writer used it at all.
class AsideCounting final : public AsideBytes {
public:
    bool Write(std::span<const std::uint8_t> bytes) override {
        writes_ += bytes.size();
        return memory_.Write(bytes);
    }
    bool ReadBack(bf::ByteSink& into) override { return memory_.ReadBack(into); }
    // Counts bytes, not calls; an empty write leaves it unchanged.
    std::size_t writes_ = 0;

private:
    MemoryAside memory_;
};

// The backup an import writes record by record, SIM entries put aside until
// the device section is whole, is the file the whole-book writer writes.
TEST(StreamedBackup, IsTheWholeBooksFileByteForByte) {
    const auto demo = ReadBackupBook(DemoBackupFile());
    ASSERT_TRUE(demo.has_value());
    // Each book is a copy, because `FitToBackup` may change it. Fitting comes first so that the
    // streamed and the whole-book writer start from the same records.
    for (ContactBook book : {*demo, FixtureBook()}) {
        FitToBackup(book);
        // SIM entries and contacts as a file mixes them.
        bf::MemorySink out;
        AsideCounting aside;
        BackupBookWriter writer(out, aside);
        // Runs to the longer of the two lists and adds the SIM entry first: two contacts and three
        // SIM entries go in as SIM, device, SIM, device, SIM. The writer therefore meets SIM
        // entries while the device section is still open.
        for (std::size_t i = 0; i < std::max(book.device.size(), book.sim.size()); ++i) {
            if (i < book.sim.size()) writer.Add(book.sim[i]);
            if (i < book.device.size()) writer.Add(book.device[i]);
        }
        ASSERT_TRUE(writer.Finish());
        EXPECT_TRUE(out.bytes() == WriteBackupBook(book));
        EXPECT_EQ(writer.deviceCount(), book.device.size());
        EXPECT_EQ(writer.simCount(), book.sim.size());
        // Something is put aside exactly when the book has SIM entries; a book of device contacts
        // alone must not touch it.
        EXPECT_EQ(aside.writes_ != 0, !book.sim.empty());
    }
}

// An export handed on in pieces is the text of the whole book, and the
// backup read record by record gives the book the whole-file reader gives.
TEST(StreamedExport, IsTheWholeBooksTextInEveryFormat) {
    const std::vector<std::uint8_t> file = DemoBackupFile();
    const auto book = ReadBackupBook(file);
    ASSERT_TRUE(book.has_value());
    // Repeats the first 100 device records of the demo until there are 3000, so the demo must have
    // at least that many. The SIM entries stay in the copy but are left out of the comparison by
    // `{true, false}` below.
    ContactBook many = *book;
    while (many.device.size() < 3000) many.device.push_back(book->device[many.device.size() % 100]);
    for (const auto format : {ExportFormat::VCard4, ExportFormat::VCard3, ExportFormat::Csv}) {
        bf::MemorySource source(file);
        BackupBookReader reader(source);
        bf::MemorySink out;
        ContactsWriter writer(out, format);
        std::size_t device = 0;
        std::size_t sim = 0;
        // `device()` and `sim()` are read right after the `Next()` that announced them, and each
        // record goes to the writer before the next one is asked for, so no whole book is held
        // here.
        for (auto found = reader.Next(); found != BackupBookReader::Found::End;
             found = reader.Next()) {
            if (found == BackupBookReader::Found::Device) {
                writer.Add(reader.device());
                ++device;
            } else {
                writer.Add(reader.sim());
                ++sim;
            }
        }
        // The output is compared only after `Finish()` has reported success.
        ASSERT_TRUE(writer.Finish());
        EXPECT_EQ(device, book->device.size());
        EXPECT_EQ(sim, book->sim.size());
        const std::string whole = format == ExportFormat::Csv ? WriteCsv(*book, {})
                                  : format == ExportFormat::VCard3
                                      ? WriteVCards(*book, {}, VCardVersion::V3)
                                      : WriteVCards(*book, {}, VCardVersion::V4);
        EXPECT_TRUE(std::string(out.bytes().begin(), out.bytes().end()) == whole);
        // Many pieces, in the order written.
        bf::MemorySink pieces;
        ContactsWriter again(pieces, format);
        // Only device records are added, matching the sections chosen for `WriteContacts`, which
        // gets the same book in one call.
        for (const auto& record : many.device) again.Add(record);
        ASSERT_TRUE(again.Finish());
        EXPECT_TRUE(std::string(pieces.bytes().begin(), pieces.bytes().end()) ==
                    WriteContacts(many, {true, false}, format));
    }
}

// Lines, folds and UTF-16 code units cut anywhere between the reads of
// the file give the same contacts as the file read at once.
class Trickle final : public bf::ByteSource {
public:
    // Holds a view, so the text must outlive the source. `step` must be above zero, or the first
    // read would already look like the end.
    Trickle(std::string_view bytes, std::size_t step) : bytes_(bytes), step_(step) {}
    std::size_t Read(std::span<std::uint8_t> into) override {
        // The smallest of the buffer, the step and what remains: ten bytes with a step of 3 come
        // as 3, 3, 3, 1 and then 0, which marks the end.
        const std::size_t count = std::min({into.size(), step_, bytes_.size() - at_});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, into.begin());
        at_ += count;
        return count;
    }

private:
    std::string_view bytes_;
    std::size_t step_;
    std::size_t at_ = 0;
};

TEST(StreamedImport, ReadsTheSameWhereverTheReadsEnd) {
    const auto book = ReadBackupBook(DemoBackupFile());
    ASSERT_TRUE(book.has_value());
    const std::string cards = WriteVCards(*book, {}, VCardVersion::V3);
    std::string utf16;
    for (const char16_t unit : std::u16string(u"\uFEFFBEGIN:VCARD\r\nFN:Jos\u00E9 \U0001F600\r\n"
                                              u"NOTE:one\r\n two\r\nEND:VCARD\r\n")) {
        // Low byte first, so the leading U+FEFF becomes FF FE, the mark of little-endian UTF-16.
        // The emoji takes two units: a step of 2 can part its surrogates, and the odd steps also
        // cut through single units.
        utf16.push_back(static_cast<char>(unit & 0xFF));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    for (const std::string& text : {cards, WriteCsv(*book, {}), utf16}) {
        const ImportReport whole = ReadContacts(text, "", false);
        ASSERT_TRUE(whole.ok());
        for (const std::size_t step :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
            Trickle source(text, step);
            ContactsReader reader(source, "", false);
            ContactBook read;
            for (auto found = reader.Next(); found != ContactsReader::Found::End;
                 found = reader.Next()) {
                // An error has to end the test here, because the branch below takes everything
                // that is not a device contact for a SIM entry.
                ASSERT_NE(found, ContactsReader::Found::Error)
                    << step << " " << ErrorText(*reader.report().error);
                if (found == ContactsReader::Found::Device)
                    read.device.push_back(reader.device());
                else
                    read.sim.push_back(reader.sim());
            }
            // The reader hands out records one by one, so the section flags of the collected book
            // are set from what arrived before it is written and compared.
            read.hasDeviceSection = !read.device.empty();
            read.hasSimSection = !read.sim.empty();
            FitToBackup(read);
            EXPECT_TRUE(WriteBackupBook(read) == WriteBackupBook(whole.book)) << step;
        }
    }
}

}  // namespace
}  // namespace kelvo::contacts_export::testing
