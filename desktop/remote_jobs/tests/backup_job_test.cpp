// The backup job against a scripted handheld: the command words, the fetch
// in blocks, and that a failed or cancelled backup leaves the file that was
// at the target as it was, with nothing beside it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kelvo/base/unique_fd.h>
#include <kelvo/jobs/backup_job.h>
#include <sys/file.h>

#include "fake_device.h"
#include "fake_progress.h"
#include "job_test_support.h"

namespace kelvo::jobs::testing {
namespace {

using ::testing::ElementsAre;

// Without either flag the answer is still the SIM word, so a caller that wants nothing backed up
// must not rely on this function to say so.
TEST(BackupCommandWord, FollowsTheTwoFlags) {
    EXPECT_EQ(BackupCommandWord(true, true), u"BackupAll");
    EXPECT_EQ(BackupCommandWord(true, false), u"BackupDevice");
    EXPECT_EQ(BackupCommandWord(false, true), u"BackupSIM");
    EXPECT_EQ(BackupCommandWord(false, false), u"BackupSIM");
}

// Gives each test a fresh temporary folder and a handheld scripted for a backup that succeeds. A
// test changes the parts it needs before it starts the job.
class BackupJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        target_ = folder_.path() / "Mine.cvs";
        // Three steps of a good run: the flag goes to 1 with a total of 3, the current item
        // reaches 3, then flag 2 ends the job.
        device_.agentScript = {
            {{u"BackupFlag", 1}, {u"TotalItem", 3}}, {{u"CurItem", 3}}, {{u"BackupFlag", 2}}};
        // Two blocks and a bit.
        device_.files[std::u16string(base::kBackupFilePath)] = Pattern(2 * 1'048'576 + 17, 5);
    }
    // Reads target_ only now, so a test can point it elsewhere first. The progress is kept in the
    // fixture so that the returned reference stays valid after the call; a second Run replaces it
    // and ends the earlier reference.
    FakeProgress& Run(bool device, bool sim) {
        progress_ = std::make_unique<FakeProgress>(
            link::JobInputs{link::JobMode::Backup, u"Mine.cvs", target_, device, sim});
        RunBackupJob(*progress_, device_, kTiming);
        return *progress_;
    }

    // Declared first and so destroyed last, after the fake device and the progress that hold paths
    // or hooks for it.
    TempFolder folder_;
    std::filesystem::path target_;
    FakeDevice device_;
    std::unique_ptr<FakeProgress> progress_;
};

TEST_F(BackupJobTest, FetchesTheAgentsFileWholeAndEndsWithOk) {
    WriteBytes(target_, Pattern(100, 1));  // an older backup, replaced
    FakeProgress& progress = Run(true, true);
    EXPECT_THAT(progress.results, ElementsAre(kelvo::base::IDOK));
    EXPECT_THAT(device_.commands, ElementsAre(u"BackupAll"));
    EXPECT_EQ(ReadBytes(target_), device_.files[std::u16string(base::kBackupFilePath)]);
    // The listing covers the whole folder, so a temporary file left by the copy would show up here
    // as a second name.
    EXPECT_THAT(folder_.Names(), ElementsAre("Mine.cvs"));
    // Compares addresses: the deployment has to watch this job's own flag, or a cancel during it
    // would go unnoticed.
    EXPECT_EQ(device_.cancelSeenByDeployment, &progress.CancelFlag());
    EXPECT_EQ(device_.openHandles, 0);
}

// A backup killed during its final copy leaves its hidden temporary file;
// the next backup beside it takes away every backup's that no live writer
// holds locked, whatever its age, and nothing else.
TEST_F(BackupJobTest, LeftoversNoWriterHoldsGo) {
    // Aged and fresh files are mixed below because age must not decide: a fresh leftover goes,
    // while an old file with a foreign name stays.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(25);
    const auto Leave = [&](const std::string& name, bool aged) {
        WriteBytes(folder_.path() / name, Pattern(10, 2));
        if (aged) std::filesystem::last_write_time(folder_.path() / name, old);
    };
    Leave(".Mine.cvs.a1B2c3", true);    // its own, old: goes
    Leave(".Mine.cvs.Zz9Yy8", false);   // its own, just left: goes
    Leave(".Other.cvs.a1B2c3", false);  // another backup's (a safety copy's): goes
    Leave(".Mine.cvs.Held12", false);   // a live writer's: stays
    Leave(".Other.vcf.a1B2c3", true);   // not a backup's
    Leave(".Mine.cvs.a1B2c3d", true);   // not the pattern's length
    Leave(".Mine.cvs.a1-2c3", true);    // not the pattern's letters
    Leave("Mine.cvs.a1B2c3", true);     // not hidden
    // This directory and the link below have names that fit the pattern, with six letters or
    // digits at the end. They stay because of their type, as only regular files may go.
    std::filesystem::create_directory(folder_.path() / ".Mine.cvs.Dir123");
    std::filesystem::create_symlink(folder_.path() / "Other.cvs",
                                    folder_.path() / ".Mine.cvs.Lnk123");
    // An flock lock belongs to the open file, not to the process, so the job's own attempt to lock
    // the file conflicts with it even inside this one test program. The descriptor has to stay
    // open until the job has run, since closing it drops the lock.
    const base::UniqueFd held(open((folder_.path() / ".Mine.cvs.Held12").c_str(), O_RDONLY));
    ASSERT_EQ(flock(held.get(), LOCK_EX), 0);
    EXPECT_THAT(Run(true, true).results, ElementsAre(kelvo::base::IDOK));
    EXPECT_THAT(folder_.Names(), ::testing::UnorderedElementsAre(
                                     ".Mine.cvs.Held12", ".Other.vcf.a1B2c3", ".Mine.cvs.a1B2c3d",
                                     ".Mine.cvs.a1-2c3", "Mine.cvs.a1B2c3", ".Mine.cvs.Dir123",
                                     ".Mine.cvs.Lnk123", "Mine.cvs"));
}

// ElementsAre fixes the order and allows no further entry. The counts are cleared before the flag,
// and all three before the agent starts, so values of an earlier run cannot pass for this one's.
// The file is opened only after the agent has ended.
TEST_F(BackupJobTest, ConnectsDeploysRunsTheAgentThenFetches) {
    EXPECT_THAT(Run(true, false).results, ElementsAre(kelvo::base::IDOK));
    EXPECT_THAT(
        device_.log,
        ElementsAre("connect", "processes Tolvane.exe", "agent", "set TotalItem=0", "set CurItem=0",
                    "set BackupFlag=0", "start \\Windows\\Tolvane.exe BackupDevice",
                    "set BackupFlag=0", "create \\Windows\\BackupContacts.cvs"));
}

// The first read already gives 0 bytes, which is a complete copy and not a failure, so the target
// still has to appear.
TEST_F(BackupJobTest, AnEmptyResultFileGivesAnEmptyTarget) {
    device_.files[std::u16string(base::kBackupFilePath)].clear();
    EXPECT_THAT(Run(false, true).results, ElementsAre(kelvo::base::IDOK));
    EXPECT_TRUE(std::filesystem::exists(target_));
    EXPECT_EQ(std::filesystem::file_size(target_), 0u);
}

// One way for a backup to go wrong. arrange gets the handheld and the progress, so a row can break
// the device, request a cancel, or hook one to the other.
struct BackupFault {
    const char* name;
    std::function<void(FakeDevice&, FakeProgress&)> arrange;
};

void PrintTo(const BackupFault& c, std::ostream* os) { *os << c.name; }

// BackupJobTest is a plain fixture, so the parameter comes in through WithParamInterface beside
// it.
class BackupJobFaults : public BackupJobTest, public ::testing::WithParamInterface<BackupFault> {};

// Failures and cancels both end in IDCANCEL, so the result alone does not tell which one happened.
// What each row proves is that the old file keeps its bytes and that nothing stays open or lies
// beside it.
TEST_P(BackupJobFaults, EndWithCancelAndKeepTheOldFile) {
    const std::vector<std::uint8_t> old = Pattern(300, 9);
    WriteBytes(target_, old);
    // Built here and not through Run, because arrange needs the progress before the job starts.
    FakeProgress progress(
        link::JobInputs{link::JobMode::Backup, u"Mine.cvs", target_, true, false});
    GetParam().arrange(device_, progress);
    RunBackupJob(progress, device_, kTiming);
    EXPECT_THAT(progress.results, ElementsAre(kelvo::base::IDCANCEL));
    EXPECT_EQ(ReadBytes(target_), old);
    EXPECT_THAT(folder_.Names(), ElementsAre("Mine.cvs"));
    EXPECT_EQ(device_.openHandles, 0);
    EXPECT_EQ(device_.openKeys, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BackupJobFaults,
    ::testing::Values(
        BackupFault{"no_handheld", [](FakeDevice& d, FakeProgress&) { d.connects = false; }},
        BackupFault{"agent_not_deployed",
                    [](FakeDevice& d, FakeProgress&) { d.agentDeploys = false; }},
        BackupFault{"cancel_before_deployment",
                    [](FakeDevice&, FakeProgress& p) { p.RequestCancel(); }},
        BackupFault{"agent_cannot_start",
                    [](FakeDevice& d, FakeProgress&) { d.processStarts = false; }},
        BackupFault{"cancel_while_agent_runs",
                    [](FakeDevice& d, FakeProgress& p) {
                        // The hook keeps a reference to the progress, which is a local of the test
                        // body and lives until the job has returned.
                        d.onSleep = [&p](int n) {
                            if (n == 1) p.RequestCancel();
                        };
                    }},
        BackupFault{"agent_stops", [](FakeDevice& d, FakeProgress&) { d.agentScript.resize(1); }},
        BackupFault{"no_result_file", [](FakeDevice& d, FakeProgress&) { d.files.clear(); }},
        BackupFault{"read_fails_in_second_block",
                    [](FakeDevice& d, FakeProgress&) { d.readFailsAtCall = 1; }},
        BackupFault{"cancel_during_fetch",
                    [](FakeDevice& d, FakeProgress& p) {
                        // Cancels with part of the file already fetched, so the partial data has
                        // to be thrown away.
                        d.onRead = [&p](int n) {
                            if (n == 1) p.RequestCancel();
                        };
                    }},
        // Every byte has arrived, but the cancel came before the read that
        // ends the file: still a cancelled backup.
        BackupFault{"cancel_before_the_final_empty_read",
                    [](FakeDevice& d, FakeProgress& p) {
                        // The file of 2,097,169 bytes takes two full blocks, a block of 17 bytes
                        // and a read that gives 0. CopyHandheldToLocal looks at the flag after
                        // each write, so the cancel is found once the 17 bytes are stored and the
                        // closing read is not made.
                        d.onRead = [&p](int n) {
                            if (n == 3) p.RequestCancel();
                        };
                    }},
        BackupFault{"handheld_gone_during_fetch",
                    [](FakeDevice& d, FakeProgress&) {
                        // Loses the link in the middle of the copy, after the agent has done its
                        // part, so the failure comes from the fetch alone.
                        d.onRead = [&d](int n) {
                            if (n == 2) d.connectionLost = true;
                        };
                    }}),
    [](const ::testing::TestParamInfo<BackupFault>& param) { return param.param.name; });

// Unlike the fault rows, this starts without an old file, so an empty folder shows that neither a
// target nor a temporary file was left.
TEST_F(BackupJobTest, CancelWhileTheAgentRunsFetchesNothing) {
    FakeProgress progress(
        link::JobInputs{link::JobMode::Backup, u"Mine.cvs", target_, true, false});
    device_.onSleep = [&progress](int n) {
        if (n == 1) progress.RequestCancel();
    };
    RunBackupJob(progress, device_, kTiming);
    EXPECT_THAT(progress.results, ElementsAre(kelvo::base::IDCANCEL));
    EXPECT_FALSE(std::filesystem::exists(target_));
    EXPECT_TRUE(folder_.Names().empty());
    EXPECT_EQ(device_.status[u"BackupFlag"], 1u);  // the agent's value, not reset
}

TEST_F(BackupJobTest, ATargetInAMissingFolderFails) {
    // The folder "gone" is not created by the test, and the job has to fail instead of making it.
    target_ = folder_.path() / "gone" / "Mine.cvs";
    EXPECT_THAT(Run(true, false).results, ElementsAre(kelvo::base::IDCANCEL));
}

// The first case stores 5 but has no key, so 0 has to come from the missing key and not from the
// value.
TEST(ReadCutTexts, ReadsTheValueOrZero) {
    struct Case {
        bool keyExists;
        std::optional<std::uint32_t> value;
        std::uint32_t expected;
    };
    // An agent that does not write the value cut nothing it could tell.
    for (const Case& c :
         {Case{false, 5u, 0}, Case{true, std::nullopt, 0}, Case{true, 0u, 0}, Case{true, 3u, 3}}) {
        FakeDevice device;
        device.statusKeyExists = c.keyExists;
        // With no value the entry stays absent, which is a different case from a stored 0 even
        // though both read as 0.
        if (c.value) device.status[u"CutTexts"] = *c.value;
        EXPECT_EQ(ReadCutTexts(device), c.expected);
        // Checked for each case, so the key has to be closed also when the value is missing.
        EXPECT_EQ(device.openKeys, 0);
    }
}

}  // namespace
}  // namespace kelvo::jobs::testing
