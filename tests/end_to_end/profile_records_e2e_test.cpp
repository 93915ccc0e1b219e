// What `kelvo` does with the records of its profile when the profile, or
// the files it names, are not as the program left them: a record of a file
// that is not its own safety copy is dropped, never acted on; a count no
// section holds is not walked; a changed backup is found through any name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string_view>

#include "e2e_support.h"

namespace kelvo::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class ProfileRecords : public ::testing::Test {
protected:
    void SetUp() override {
        handheld_ = std::make_unique<ServedHandheld>(
            base_, "hh", std::vector<std::string>{"--contacts", "5", "--sim-entries", "2"});
        ASSERT_TRUE(handheld_->made());
        ASSERT_TRUE(handheld_->Serve());
        std::filesystem::create_directories(DataFolder());
        std::filesystem::create_directories(ProfilePath().parent_path());
    }
    void TearDown() override { handheld_.reset(); }

    // kelvo with a profile and data folder of the test's own; one that has
    // not ended within half a minute is stopped (exit 124).
    ProgramRun Kelvo(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{"/usr/bin/timeout", "30", KELVO_PATH, "--socket",
                                      handheld_->socket().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgramIn(WithOwnProfile(LocaleEnvironment({"LC_ALL=C"}), base_), argv);
    }
    std::filesystem::path DataFolder() const { return base_ / "data" / "Kelvo Assistant"; }
    std::filesystem::path ProfilePath() const {
        return base_ / "config" / "Brumfel" / "KelvoAssistant.conf";
    }
    // A file with a few bytes, and the values a safety copy's record gives it.
    static std::string MadeCopy(const std::filesystem::path& path, int k) {
        WriteText(path, "copy " + std::to_string(k));
        const auto time = std::filesystem::last_write_time(path).time_since_epoch();
        return "File" + std::to_string(k) + "=" + path.string() + "\nTime" + std::to_string(k) +
               "=" + std::to_string(std::chrono::nanoseconds(time).count()) + "\nSize" +
               std::to_string(k) + "=" + std::to_string(std::filesystem::file_size(path)) + "\n";
    }
    std::filesystem::path Backup(const std::string& name) const {
        const auto file = base_ / name;
        EXPECT_EQ(Kelvo({"backup", "--device", "--sim", file.string()}).exitCode, 0);
        return file;
    }

    const TempFolder folder_{"kelvo-records"};
    const std::filesystem::path base_ = folder_.path();
    std::unique_ptr<ServedHandheld> handheld_;
};

// The oldest safety-copy record names a file that is not one of the
// program's copies in the data folder, its size and time as recorded: the
// restore's rotation drops the record, leaves the file and still removes
// the oldest copy of its own.
struct ForeignRecord {
    const char* name;
    // The file the record names, under the test's folder.
    std::filesystem::path (*where)(const std::filesystem::path& base,
                                   const std::filesystem::path& data);
};

void PrintTo(const ForeignRecord& c, std::ostream* out) { *out << c.name; }

class AForeignSafetyCopyRecord : public ProfileRecords,
                                 public ::testing::WithParamInterface<ForeignRecord> {};

TEST_P(AForeignSafetyCopyRecord, IsDroppedAndItsFileLeft) {
    const auto file = Backup("rec.cvs");
    const std::filesystem::path foreign = GetParam().where(base_, DataFolder());
    std::filesystem::create_directories(foreign.parent_path());
    std::string section = "[SafetyCopies]\nCount=11\n" + MadeCopy(foreign, 0);
    std::vector<std::filesystem::path> own;
    for (int k = 1; k <= 10; ++k) {
        own.push_back(DataFolder() / ("Before restore 2021-01-01 00-00-0" + std::to_string(k % 10) +
                                      (k == 10 ? " (2)" : "") + ".cvs"));
        section += MadeCopy(own.back(), k);
    }
    WriteText(ProfilePath(), section);

    const ProgramRun restore = Kelvo({"restore", "--yes", file.string()});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    EXPECT_TRUE(std::filesystem::exists(foreign));
    EXPECT_EQ(ReadText(foreign), "copy 0");
    EXPECT_THAT(ReadText(ProfilePath()), Not(HasSubstr("=" + foreign.string() + "\n")));
    EXPECT_FALSE(std::filesystem::exists(own.front()));  // the oldest of its own
    for (std::size_t k = 1; k < own.size(); ++k) EXPECT_TRUE(std::filesystem::exists(own[k]));
}

INSTANTIATE_TEST_SUITE_P(
    Records, AForeignSafetyCopyRecord,
    ::testing::Values(
        ForeignRecord{"OutsideTheDataFolder",
                      [](const std::filesystem::path& base, const std::filesystem::path&) {
                          return base / "elsewhere" / "Before restore 2020-01-01 00-00-00.cvs";
                      }},
        ForeignRecord{"NotNamedAsACopy",
                      [](const std::filesystem::path&, const std::filesystem::path& data) {
                          return data / "Mine.cvs";
                      }},
        ForeignRecord{"InAFolderInside",
                      [](const std::filesystem::path&, const std::filesystem::path& data) {
                          return data / "kept" / "Before restore 2020-01-01 00-00-00.cvs";
                      }},
        ForeignRecord{"ThroughALinkedFolder",
                      [](const std::filesystem::path& base, const std::filesystem::path& data) {
                          std::filesystem::create_directories(base / "elsewhere");
                          std::filesystem::create_directory_symlink(base / "elsewhere",
                                                                    data / "link");
                          return data / "link" / "Before restore 2020-01-01 00-00-00.cvs";
                      }}),
    [](const auto& param) { return std::string(param.param.name); });

// A count far beyond the entries a section holds: the records end at the
// first missing one, and every job that reads them ends as usual.
struct HugeCount {
    const char* name;
    const char* section;
    const char* verb;
};

void PrintTo(const HugeCount& c, std::ostream* out) { *out << c.name; }

class AHugeCountInTheProfile : public ProfileRecords,
                               public ::testing::WithParamInterface<HugeCount> {};

TEST_P(AHugeCountInTheProfile, IsNotWalked) {
    const auto file = Backup("rec.cvs");
    std::string profile = ReadText(ProfilePath());
    const std::string count = std::string("[") + GetParam().section + "]\nCount=";
    if (profile.find(count) == std::string::npos)
        profile +=
            count + "1\n" + MadeCopy(DataFolder() / "Before restore 2021-01-01 00-00-00.cvs", 0);
    const std::size_t at = profile.find(count) + count.size();
    profile.replace(at, profile.find('\n', at) - at, "2147483647");
    WriteText(ProfilePath(), profile);

    const ProgramRun run = std::string_view(GetParam().verb) == "backup"
                               ? Kelvo({"backup", "--device", (base_ / "next.cvs").string()})
                               : Kelvo({"restore", "--yes", file.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Sections, AHugeCountInTheProfile,
    ::testing::Values(HugeCount{"BackupRecordsOnBackup", "BackupRecords", "backup"},
                      HugeCount{"BackupRecordsOnRestore", "BackupRecords", "restore"},
                      HugeCount{"SafetyCopiesOnRestore", "SafetyCopies", "restore"}),
    [](const auto& param) { return std::string(param.param.name); });

// A backup kelvo wrote, changed since (a text inside it, which the
// whole-file check cannot see), named another way: refused as the file is.
struct Spelling {
    const char* name;
    std::filesystem::path (*make)(const std::filesystem::path& file);
};

void PrintTo(const Spelling& c, std::ostream* out) { *out << c.name; }

class AChangedBackupNamedAnotherWay : public ProfileRecords,
                                      public ::testing::WithParamInterface<Spelling> {};

TEST_P(AChangedBackupNamedAnotherWay, IsRefused) {
    const auto file = Backup("rec.cvs");
    std::string bytes = ReadText(file);
    std::string text;  // "contact0001" as the file holds its texts (UTF-16LE)
    for (const char c : std::string_view("contact0001")) text += {c, '\0'};
    const std::size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'k';
    WriteText(file, bytes);
    const std::string before = handheld_->Holdings();

    const std::filesystem::path named = GetParam().make(file);
    const ProgramRun refused = Kelvo({"restore", "--yes", named.string()});
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_THAT(refused.err, StartsWith("kelvo restore: "));
    EXPECT_THAT(refused.err, HasSubstr(" has changed since it was written on "));
    EXPECT_EQ(handheld_->Holdings(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, AChangedBackupNamedAnotherWay,
    ::testing::Values(Spelling{"ItsOwnPath",
                               [](const std::filesystem::path& file) { return file; }},
                      Spelling{"ASymbolicLink",
                               [](const std::filesystem::path& file) {
                                   const auto link = file.parent_path() / "link.cvs";
                                   std::filesystem::create_symlink(file, link);
                                   return link;
                               }},
                      Spelling{"AHardLink",
                               [](const std::filesystem::path& file) {
                                   const auto link = file.parent_path() / "hard.cvs";
                                   std::filesystem::create_hard_link(file, link);
                                   return link;
                               }},
                      Spelling{"ALinkedFolder",
                               [](const std::filesystem::path& file) {
                                   const auto folder = file.parent_path() / "linked";
                                   std::filesystem::create_directory_symlink(file.parent_path(),
                                                                             folder);
                                   return folder / file.filename();
                               }},
                      Spelling{"ADotDotPath",
                               [](const std::filesystem::path& file) {
                                   std::filesystem::create_directory(file.parent_path() / "sub");
                                   return file.parent_path() / "sub" / ".." / file.filename();
                               }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kelvo::e2e
