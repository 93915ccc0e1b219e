// The whole-file check before a restore: sound files pass with their
// counts; files cut short, with counts that disagree with their records,
// or with bytes after their end are refused.
#include <gtest/gtest.h>
#include <kelvo/backupfile/check.h>
#include <kelvo/backupfile/host_file.h>
#include <kelvo/backupfile/writer.h>
#include <kelvo/jobs/restore_file_check.h>

#include "job_test_support.h"

namespace kelvo::jobs::testing {
namespace {

namespace bf = kelvo::backupfile;

// A SIM backup of `entries` entries.
std::vector<std::uint8_t> SimBackup(std::uint32_t entries, const std::filesystem::path& path) {
    {
        // The inner block ends the writer and the sink before ReadBytes opens the same path.
        // Finish and Close are checked in that order, so a failed write shows up here and not
        // later as an odd verdict.
        bf::HostFileSink sink;
        EXPECT_TRUE(sink.Create(path));
        bf::BackupFileWriter writer(sink);
        // The total equals the SIM count because no device section is written: for 3 entries both
        // fields hold 3.
        writer.WriteLeadingTotal(entries);
        writer.BeginSection(bf::Section::Sim, entries);
        const std::u16string name = u"Anna";
        const std::u16string number = u"+3901234";
        for (std::uint32_t i = 0; i < entries; ++i) {
            bf::WriteSimEntryRecord({0x91, 1, name, number}, writer);
        }
        EXPECT_TRUE(writer.Finish());
        EXPECT_TRUE(sink.Close());
    }
    return ReadBytes(path);
}

TEST(CheckRestoreFile, TellsSoundFilesFromDamagedOnes) {
    TempFolder folder;
    const auto path = folder.path() / "Mine.cvs";
    const std::vector<std::uint8_t> sound = SimBackup(3, path);

    RestoreFileCheck check = CheckRestoreFile(path);
    EXPECT_TRUE(check.whole);
    EXPECT_EQ(check.deviceCount, 0);
    EXPECT_EQ(check.simCount, 3);
    EXPECT_FALSE(check.invalid());

    struct Damage {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Stops the test if the file is too short for the edits below, the furthest of which changes
    // offset 27.
    ASSERT_GT(sound.size(), 40u);
    std::vector<std::uint8_t> cut(sound.begin(), sound.end() - 3);
    std::vector<std::uint8_t> wrongTotal = sound;
    // The total is a little-endian number in the first four bytes, so this turns 3 into 2 while
    // the SIM section still holds three records.
    wrongTotal.at(0) = 2;
    std::vector<std::uint8_t> trailing = sound;
    trailing.push_back(0);
    // Offset 27 is reached past the total (4 bytes), the section tag (8), the section count (4)
    // and eight bytes of the record. It is the top byte of a little-endian length, which therefore
    // becomes at least 0x7F000000.
    std::vector<std::uint8_t> hugeLength = sound;
    // The first SIM record's name length, far beyond the format's limit.
    hugeLength.at(4 + 8 + 4 + 8 + 3) = 0x7f;
    for (const Damage& damage : {Damage{"cut", cut}, Damage{"total", wrongTotal},
                                 Damage{"trailing", trailing}, Damage{"length", hugeLength}}) {
        WriteBytes(path, damage.bytes);
        check = CheckRestoreFile(path);
        EXPECT_FALSE(check.whole) << damage.name;
        EXPECT_TRUE(check.invalid()) << damage.name;
    }
}

// A backup of no entries is refused by the count rule, as 0 + 0 is not above 0. The empty file and
// the missing one must come back as the same plain verdict, not as an exception.
TEST(CheckRestoreFile, FilesWithoutContactsAreInvalid) {
    TempFolder folder;
    const auto path = folder.path() / "Empty.cvs";
    SimBackup(0, path);
    EXPECT_TRUE(CheckRestoreFile(path).invalid());
    WriteBytes(path, {});
    EXPECT_TRUE(CheckRestoreFile(path).invalid());
    EXPECT_TRUE(CheckRestoreFile(folder.path() / "missing.cvs").invalid());
}

// Least significant byte first, whatever the host's own order: U32(2) gives 02 00 00 00.
std::vector<std::uint8_t> U32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}
// Puts a zero after each of four characters, which is UTF-16LE for ASCII: "DEV:" becomes eight
// bytes beginning 44 00 45 00. The text must have four characters, as its length is not checked.
std::vector<std::uint8_t> Tag(const char* text) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(text[i]));
        bytes.push_back(0);
    }
    return bytes;
}
std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The counts shown before a restore (and by "kelvo counts") come from the
// file's head as the backup file library reads it, and the verdict from
// its whole-file check, on sound and damaged files alike.
TEST(CheckRestoreFile, CountsAreTheHeadsAndTheVerdictIsTheWholeFileChecks) {
    TempFolder folder;
    const auto path = folder.path() / "Mine.cvs";
    const std::vector<std::uint8_t> sound = SimBackup(3, path);
    // Filler that is no valid record, so the counts in the head can still be read while the walk
    // over the records must fail.
    const std::vector<std::uint8_t> record(40, 0xAB);
    // The expected values are written out by hand, and the loop also compares the result with the
    // library's own reading, so a change on either side is noticed.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int32_t device, sim;
        bool whole;
    } cases[] = {
        {"sound", sound, 0, 3, true},
        {"cut", {sound.begin(), sound.end() - 3}, 0, 3, false},
        {"trailing", Join({sound, {0}}), 0, 3, false},
        {"total above the records", Join({U32(2), {sound.begin() + 4, sound.end()}}), 0, 2, false},
        {"both sections, made-up records",
         Join({U32(5), Tag("DEV:"), U32(3), record, Tag("SIM:"), U32(2), record}), 3, 2, false},
        {"device only, made-up records", Join({U32(4), Tag("DEV:"), U32(4), record}), 4, 0, false},
        {"SIM only, made-up records", Join({U32(6), Tag("SIM:"), U32(6), record}), 0, 6, false},
        {"total only", U32(9), 0, 9, false},
        {"empty file", {}, 0, 0, false},
        {"shorter than the total", {7, 0, 0}, 0, 0, false},
        {"tag cut short", Join({U32(2), {'D', 0, 'E', 0}}), 0, 2, false},
        {"device count cut short", Join({U32(2), Tag("DEV:"), {1, 0}}), 0, 2, false},
        {"lower-case tag", Join({U32(2), Tag("dev:"), U32(2)}), 0, 2, false},
        // The SIM count is the total less the device count, never below 0.
        {"more device contacts than the total", Join({U32(1), Tag("DEV:"), U32(3)}), 3, 0, false},
        // Counts above 2^31 - 1 show as the signed numbers they are on the pages.
        {"total of 0xFFFFFFFF", U32(0xFFFFFFFFu), 0, -1, false},
        {"device count of 0xFFFFFFFF", Join({U32(0x7FFFFFFFu), Tag("DEV:"), U32(0xFFFFFFFFu)}), -1,
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        const RestoreFileCheck check = CheckRestoreFile(path);
        EXPECT_EQ(check.deviceCount, c.device);
        EXPECT_EQ(check.simCount, c.sim);
        EXPECT_EQ(check.whole, c.whole);

        // The head reading and the whole-file check each get a source of their own, so what one
        // has consumed cannot shift where the other starts.
        bf::MemorySource head(c.bytes);
        const bf::BackupHead read = bf::ReadBackupHead(head);
        // The cast gives the signed view of the same 32 bits: 0xFFFFFFFF becomes -1.
        EXPECT_EQ(check.deviceCount, static_cast<std::int32_t>(read.deviceCount));
        EXPECT_EQ(check.simCount, static_cast<std::int32_t>(read.simCount));
        bf::MemorySource whole(c.bytes);
        const bf::FileCheck walked = bf::CheckBackupFile(whole);
        EXPECT_EQ(check.whole, walked.whole());
        // Either reason is enough. The case with 3 device contacts and a total of 1 has a positive
        // sum, 3 + 0, and is invalid because it is not whole.
        EXPECT_EQ(check.invalid(), !walked.whole() || check.deviceCount + check.simCount <= 0);
        // The two readings have to agree on the counts just for whole files; in a damaged one the
        // walk may stop before it has counted everything.
        if (walked.whole()) {
            EXPECT_EQ(read.deviceCount, walked.deviceCount);
            EXPECT_EQ(read.simCount, walked.simCount);
        }
    }
}

}  // namespace
}  // namespace kelvo::jobs::testing
