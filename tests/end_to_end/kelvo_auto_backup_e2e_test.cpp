// kelvo backup --auto as the systemd user unit runs it: it waits for a
// handheld that is cradled after it started, backs up into the data folder,
// makes nothing when the contacts are those of the last automatic backup,
// keeps the newest N and never removes a file it did not make.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "e2e_support.h"

namespace kelvo::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::SizeIs;

const std::vector<std::string> kEnglish = LocaleEnvironment({"LC_ALL=C"});

class KelvoAutomaticBackup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(handheld_.made()); }
    std::vector<std::string> Command(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{KELVO_PATH, "--socket", handheld_.socket().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    std::vector<std::string> Environment() const { return WithOwnProfile(kEnglish, base_); }
    ProgramRun Kelvo(const std::vector<std::string>& args) const {
        return RunProgramIn(Environment(), Command(args));
    }
    std::filesystem::path DataFolder() const { return base_ / "data" / "Kelvo Assistant"; }
    // The automatic backups in the data folder, oldest first.
    std::vector<std::filesystem::path> Automatic() const {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(DataFolder(), error))
            if (entry.path().filename().string().starts_with("Automatic backup 2"))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string Profile() const {
        return ReadText(base_ / "config" / "Brumfel" / "KelvoAssistant.conf");
    }
    void AddContact(const std::string& name) {
        ASSERT_EQ(handheld_.Handheld({"contacts", "add", "FirstName=" + name}).exitCode, 0);
    }

    const TempFolder folder_{"kelvo-auto-e2e"};
    const std::filesystem::path base_ = folder_.path();
    ServedHandheld handheld_{base_, "hh", {"--contacts", "4", "--sim-entries", "2"}};
};

TEST_F(KelvoAutomaticBackup, WaitsForTheHandheldAndSkipsUnchangedContacts) {
    // Started before the handheld is cradled: it waits, then backs up.
    BackgroundProgram waiting(Environment(), Command({"backup", "--auto"}), base_);
    ASSERT_TRUE(waiting.started());
    ASSERT_TRUE(Says(waiting, "waiting for the handheld...\n")) << waiting.ErrSoFar();
    ASSERT_TRUE(handheld_.Serve());
    const ProgramRun first = waiting.Wait();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_THAT(first.err, HasSubstr("waiting for the handheld...\n"));
    ASSERT_THAT(Automatic(), SizeIs(1));
    const std::filesystem::path made = Automatic()[0];
    EXPECT_EQ(first.out, "backed up to " + made.string() + "\n");
    EXPECT_EQ(Kelvo({"counts", made.string()}).out, "device: 4\nsim: 2\n");
    // In the list of backups, with its digest, as the window's own backups.
    EXPECT_THAT(Profile(), HasSubstr("[RestoreFiles]\nCount=1\nFile0=" + made.string() + "\n"));
    EXPECT_THAT(Profile(), HasSubstr("[BackupRecords]\nCount=1\nFile0=" + made.string() + "\n"));

    // Cradled again with the same contacts: none made, and it says so.
    const ProgramRun same = Kelvo({"backup", "--auto"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "the handheld's contacts are those of the last automatic backup, " +
                            made.string() + "; no backup was made\n");
    EXPECT_EQ(Automatic(), std::vector{made});

    // A change on the handheld is a new backup.
    AddContact("Zed");
    const ProgramRun changed = Kelvo({"backup", "--auto"});
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    const std::vector<std::filesystem::path> both = Automatic();
    ASSERT_THAT(both, SizeIs(2));
    const auto newer = both[0] == made ? both[1] : both[0];
    EXPECT_EQ(Kelvo({"counts", newer.string()}).out, "device: 5\nsim: 2\n");

    // Usage: --auto names no file and takes both stores.
    EXPECT_EQ(Kelvo({"backup", "--auto", (base_ / "x.cvs").string()}).exitCode, 2);
    EXPECT_EQ(Kelvo({"backup", "--auto", "--sim"}).exitCode, 2);
    EXPECT_EQ(Kelvo({"backup", "--until-removed", (base_ / "x.cvs").string()}).exitCode, 2);
    EXPECT_EQ(Kelvo({"backup"}).exitCode, 2);
}

TEST_F(KelvoAutomaticBackup, KeepsTheNewestItMadeAndNoOtherFile) {
    ASSERT_TRUE(handheld_.Serve());
    std::filesystem::create_directories(base_ / "config" / "Brumfel");
    WriteText(base_ / "config" / "Brumfel" / "KelvoAssistant.conf", "[AutomaticBackup]\nKeep=2\n");
    // A file of the user's with a name like theirs, and one of theirs the
    // user changed: neither is the program's to remove.
    std::filesystem::create_directories(DataFolder());
    const auto own = DataFolder() / "Automatic backup 2000-01-01 00-00-00.cvs";
    WriteText(own, "the user's own");

    std::vector<std::filesystem::path> made;
    for (const std::string name : {"Ann", "Bob", "Cid", "Dee"}) {
        AddContact(name);
        const ProgramRun run = Kelvo({"backup", "--auto"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::filesystem::path> now = Automatic();
        ASSERT_FALSE(now.empty());
        made.push_back(now.back());
        if (name == "Ann") WriteText(made.back(), ReadText(made.back()) + "changed");
        // Backups a second apart have names of their own.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    // Ann's was changed by the user and so forgotten; of the rest, the two newest.
    EXPECT_TRUE(std::filesystem::exists(own));
    EXPECT_TRUE(std::filesystem::exists(made[0]));
    EXPECT_FALSE(std::filesystem::exists(made[1]));
    EXPECT_TRUE(std::filesystem::exists(made[2]));
    EXPECT_TRUE(std::filesystem::exists(made[3]));
    EXPECT_THAT(Profile(), HasSubstr("[AutomaticBackups]\nCount=2\nFile0=" + made[2].string()));
}

// As the unit runs it: after the backup it stays until the handheld is
// taken out, having taken its agent away while it was still there.
TEST_F(KelvoAutomaticBackup, UntilRemovedEndsWhenTheHandheldGoes) {
    ASSERT_TRUE(handheld_.Serve());
    BackgroundProgram unit(Environment(), Command({"backup", "--auto", "--until-removed"}), base_);
    ASSERT_TRUE(unit.started());
    for (int tries = 0; tries < 300 && Automatic().empty(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_THAT(Automatic(), SizeIs(1));
    const auto agent = handheld_.dir() / "fs" / "Windows" / "Tolvane.exe";
    for (int tries = 0; tries < 100 && std::filesystem::exists(agent); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(agent));
    handheld_.Stop();
    const ProgramRun run = unit.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("backed up to "));
}

// A handheld another job has (a restore, or one asking its question) is
// waited for, not failed: the backup follows that job, of what it left.
TEST_F(KelvoAutomaticBackup, WaitsForAnotherJobToEnd) {
    ASSERT_TRUE(handheld_.Serve());
    const auto file = base_ / "before.cvs";
    ASSERT_EQ(Kelvo({"backup", "--device", "--sim", file.string()}).exitCode, 0);
    AddContact("Zed");
    ASSERT_EQ(handheld_.Handheld({"fault", "set", "pim.delay", "400"}).exitCode, 0);
    BackgroundProgram restore(
        Environment(), Command({"restore", "--yes", "--no-safety-copy", file.string()}), base_);
    ASSERT_TRUE(restore.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (handheld_.Handheld({"ps"}).out.find("Tolvane.exe Restore") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    BackgroundProgram automatic(Environment(), Command({"backup", "--auto"}), base_);
    ASSERT_TRUE(automatic.started());
    const ProgramRun restored = restore.Wait();
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    ASSERT_EQ(handheld_.Handheld({"fault", "clear", "pim.delay"}).exitCode, 0);
    const ProgramRun run = automatic.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("waiting for the handheld...\n"));
    ASSERT_THAT(Automatic(), SizeIs(1));
    EXPECT_EQ(Kelvo({"counts", Automatic()[0].string()}).out, "device: 4\nsim: 2\n");
}

// Stopped while it waits (systemctl stop sends SIGTERM): it ends as a
// cancelled backup does, with nothing made.
TEST_F(KelvoAutomaticBackup, ASignalEndsTheWait) {
    BackgroundProgram waiting(Environment(), Command({"backup", "--auto"}), base_);
    ASSERT_TRUE(waiting.started());
    ASSERT_TRUE(Says(waiting, "waiting for the handheld...\n")) << waiting.ErrSoFar();
    waiting.Signal(SIGTERM);
    const ProgramRun run = waiting.Wait();
    EXPECT_EQ(run.exitCode, 128 + SIGTERM);
    EXPECT_THAT(run.err, HasSubstr("kelvo backup: cancelled\n"));
    EXPECT_TRUE(Automatic().empty());
}

}  // namespace
}  // namespace kelvo::e2e
