// The whole-file check before a restore: sound files pass with their
// counts; files cut short, with counts that disagree with their records,
// or with bytes after their end are refused.
#include <gtest/gtest.h>
#include <kelvo/backupfile/host_file.h>
#include <kelvo/backupfile/writer.h>
#include <kelvo/jobs/restore_file_check.h>

#include "temp_folder.h"

namespace kelvo::jobs::testing {
namespace {

namespace bf = kelvo::backupfile;

// A SIM backup of `entries` entries.
std::vector<std::uint8_t> SimBackup(std::uint32_t entries, const std::filesystem::path& path) {
    {
        // The sink is finished and closed within this block, so the read after it sees the
        // complete file.
        bf::HostFileSink sink;
        EXPECT_TRUE(sink.Create(path));
        bf::BackupFileWriter writer(sink);
        // The total stands before the section and must equal its count, here the same number
        // because there is no device section.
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
    // Guards the edits below, which reach as far as byte 27 and cut three bytes off the end.
    ASSERT_GT(sound.size(), 40u);
    std::vector<std::uint8_t> cut(sound.begin(), sound.end() - 3);
    std::vector<std::uint8_t> wrongTotal = sound;
    // The total is little-endian, so byte 0 is its low byte: 3 becomes 2 while the section still
    // announces and holds three records.
    wrongTotal.at(0) = 2;
    std::vector<std::uint8_t> trailing = sound;
    trailing.push_back(0);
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

// invalid() covers more than damage: a file whose counts add up to zero has nothing to restore. An
// empty file and a path that does not exist must give the same answer, not an error of their own.
TEST(CheckRestoreFile, FilesWithoutContactsAreInvalid) {
    TempFolder folder;
    const auto path = folder.path() / "Empty.cvs";
    SimBackup(0, path);
    EXPECT_TRUE(CheckRestoreFile(path).invalid());
    WriteBytes(path, {});
    EXPECT_TRUE(CheckRestoreFile(path).invalid());
    EXPECT_TRUE(CheckRestoreFile(folder.path() / "missing.cvs").invalid());
}

}  // namespace
}  // namespace kelvo::jobs::testing
