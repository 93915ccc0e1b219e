// The restore job against a scripted handheld: the file sent whole before
// the agent starts, the tries while the handheld keeps the file busy, and
// "OddCount".
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kelvo/backupfile/byte_stream.h>
#include <kelvo/backupfile/writer.h>
#include <kelvo/jobs/backup_job.h>
#include <kelvo/jobs/restore_job.h>

#include "fake_device.h"
#include "fake_progress.h"
#include "job_test_support.h"

namespace kelvo::jobs::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sets up a source file and a handheld whose agent succeeds, so a test changes just the one thing
// it is about before it calls Run. The source is a byte pattern and no real backup, as the restore
// job sends the bytes without judging them.
class RestoreJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = folder_.path() / "Mine.cvs";
        // Five bytes more than 1 MiB, so the file goes out as one full block and a short one. The
        // log then shows "write 1048576" and "write 5".
        WriteBytes(source_, Pattern(1'048'576 + 5, 3));
        // Each step is a set of status values the scripted agent publishes. The job ends well
        // because the last step brings RestoreFlag to 2; with the script cut after its first step
        // it ends with IDCANCEL.
        device_.agentScript = {
            {{u"RestoreFlag", 1}, {u"TotalItem", 2}}, {{u"CurItem", 2}}, {{u"RestoreFlag", 2}}};
    }
    // Runs one restore and returns every result it reported, so a job that reports twice or not at
    // all fails the ElementsAre checks. Changes to device_ and source_ must be made before the
    // call.
    std::vector<int> Run() {
        FakeProgress progress(link::JobInputs{link::JobMode::Restore, u"", source_, true, true});
        RunRestoreJob(progress, device_, kTiming);
        // Checked here so that the failing runs, too, must give back each handle and key they
        // opened.
        EXPECT_EQ(device_.openHandles, 0);
        EXPECT_EQ(device_.openKeys, 0);
        // Kept in the fixture because progress is gone once Run returns.
        outcome_ = progress.Outcome();
        return progress.results;
    }
    // Filled by Run; tests that call RunRestoreJob themselves must ask their own progress object
    // instead.
    link::JobOutcome outcome_;
    // Looking a file up with [] adds an empty entry when there is none, so tests that expect
    // nothing to be sent look at files.empty() or files.contains() instead.
    const std::vector<std::uint8_t>& OnHandheld() {
        return device_.files[std::u16string(base::kRestoreFilePath)];
    }

    TempFolder folder_;
    std::filesystem::path source_;
    FakeDevice device_;
};

// The order in the log is the point. The handheld is checked for running agents before its file is
// replaced, the agent is put there after the last block, and the status values are cleared before
// the start so that old ones are not taken for this run's progress. The last reset clears the 2
// the agent left.
TEST_F(RestoreJobTest, SendsTheFileThenRunsTheAgent) {
    EXPECT_THAT(Run(), ElementsAre(kelvo::base::IDOK));
    EXPECT_EQ(OnHandheld(), ReadBytes(source_));
    EXPECT_THAT(device_.commands, ElementsAre(u"Restore"));
    EXPECT_THAT(device_.log,
                ElementsAre("connect", "processes Tolvane.exe",
                            "create \\Windows\\RestoreContacts.cvs", "write 1048576", "write 5",
                            "agent", "set TotalItem=0", "set CurItem=0", "set RestoreFlag=0",
                            "start \\Windows\\Tolvane.exe Restore", "set RestoreFlag=0"));
}

// After its safety copy under a hold, a restore goes on with the claim the
// copy left, over the same connection; one whose connection went sends
// nothing, as the handheld may have had another job since.
TEST_F(RestoreJobTest, GoesOnWithAKeptClaimOnlyWhileItIsHeld) {
    struct Case {
        KeptClaim kept;
        int result;
        bool connects;
    };
    for (const Case c : {Case{KeptClaim::None, kelvo::base::IDOK, true},
                         Case{KeptClaim::Held, kelvo::base::IDOK, false},
                         Case{KeptClaim::Lost, kelvo::base::IDCANCEL, false}}) {
        SCOPED_TRACE(static_cast<int>(c.kept));
        // A fresh handheld for each case, so that log, files and commands start empty. SetUp has
        // to follow the assignment, which would otherwise wipe the agent script, and the kept
        // claim is set after both.
        device_ = FakeDevice{};
        SetUp();
        device_.kept = c.kept;
        EXPECT_THAT(Run(), ElementsAre(c.result));
        // A held claim means no second "connect" in the log, as the restore uses the connection
        // that is already there.
        EXPECT_EQ(std::count(device_.log.begin(), device_.log.end(), "connect"),
                  c.connects ? 1 : 0);
        if (c.result == kelvo::base::IDOK) {
            EXPECT_EQ(OnHandheld(), ReadBytes(source_));
            EXPECT_THAT(device_.commands, ElementsAre(u"Restore"));
        } else {
            // A lost claim is reported as NoDevice, and the empty log shows that the job did not
            // even try to connect again.
            EXPECT_EQ(outcome_.failure, link::JobFailure::NoDevice);
            EXPECT_TRUE(device_.files.empty());
            EXPECT_THAT(device_.commands, IsEmpty());
            EXPECT_THAT(device_.log, IsEmpty());
        }
    }
}

// A restore agent reads "\Windows\RestoreContacts.cvs" while it runs:
// another job must not replace it, nor touch the status key.
TEST_F(RestoreJobTest, AHandheldBusyWithAJobIsLeftAlone) {
    // Two agents run, and AgentProcess names 41, the one doing the restore. The idle agent 31 must
    // not be taken for the owner of the job.
    device_.agents = {{31, u"Idle"}, {41, u"Restore"}};
    device_.status = {{u"AgentProcess", 41}, {u"JobStarted", 1'700'000'000}, {u"RestoreFlag", 1}};
    // A copy for the comparison after the run: the resets that begin a job would change
    // RestoreFlag from 1 to 0 and so show up.
    const auto before = device_.status;
    EXPECT_THAT(Run(), ElementsAre(kelvo::base::IDCANCEL));
    EXPECT_EQ(outcome_.failure, link::JobFailure::Busy);
    // The refusal carries the kind and the start time of the other job, so that the user can be
    // told what the handheld is busy with.
    EXPECT_EQ(outcome_.busy.kind, base::JobKind::Restore);
    EXPECT_EQ(outcome_.busy.startedAt, 1'700'000'000u);
    EXPECT_TRUE(device_.files.empty());
    EXPECT_EQ(device_.status, before);
    EXPECT_THAT(device_.commands, IsEmpty());
    // It was given time to end first: 2 s of 200 ms polls.
    EXPECT_EQ(device_.sleeps, 10);
}

TEST_F(RestoreJobTest, AnAgentThatEndsDuringTheGraceIsWaitedFor) {
    device_.agents = {{41, u"BackupAll"}};
    // The busy agent disappears during the wait, at a count well below the ten polls after which
    // the job would give up.
    device_.onSleep = [this](int n) {
        if (n == 2) device_.agents.clear();
    };
    // Two steps that set nothing come before the first flag, so the job must also put up with
    // polls that find no progress yet.
    device_.agentScript.insert(device_.agentScript.begin(), 2, AgentStep{});
    EXPECT_THAT(Run(), ElementsAre(kelvo::base::IDOK));
}

// No agent is busy and no create fails here, so the sleeps are the polls of the running agent and
// the loss falls after its start. That is why agentStarted must be true: the PC can no longer tell
// how the restore ended.
TEST_F(RestoreJobTest, ALinkLostWhileTheAgentRunsSaysItMayStillRun) {
    device_.onSleep = [this](int n) {
        if (n == 2) device_.connectionLost = true;
    };
    EXPECT_THAT(Run(), ElementsAre(kelvo::base::IDCANCEL));
    EXPECT_EQ(outcome_.failure, link::JobFailure::LinkLost);
    EXPECT_TRUE(outcome_.agentStarted);
}

TEST_F(RestoreJobTest, AMissingFileIsNamedWithTheSystemsReason) {
    // Changed after SetUp wrote Mine.cvs, so the job is given a name under which there is no file.
    source_ = folder_.path() / "gone.cvs";
    EXPECT_THAT(Run(), ElementsAre(kelvo::base::IDCANCEL));
    EXPECT_EQ(outcome_.failure, link::JobFailure::LocalFile);
    // The system's own error number is passed on unchanged, together with the path, so that a
    // message can give both.
    EXPECT_EQ(outcome_.error, ENOENT);
    EXPECT_EQ(outcome_.file, source_);
    EXPECT_TRUE(device_.files.empty());  // nothing was sent
}

// No bytes to send is not a failure for this job. CheckRestoreFile is what calls such a file
// invalid, and it has to be asked before the job is started.
TEST_F(RestoreJobTest, AnEmptyFileIsSentAndTheAgentStarted) {
    WriteBytes(source_, {});
    EXPECT_THAT(Run(), ElementsAre(kelvo::base::IDOK));
    EXPECT_THAT(OnHandheld(), IsEmpty());
    EXPECT_THAT(device_.commands, ElementsAre(u"Restore"));
}

TEST_F(RestoreJobTest, TriesABusyHandheldFileAgainEverySecond) {
    // Three refused tries and the one that works make four calls.
    device_.createFailures = 3;
    EXPECT_THAT(Run(), ElementsAre(kelvo::base::IDOK));
    EXPECT_EQ(device_.createFileCalls, 4);
    EXPECT_EQ(OnHandheld(), ReadBytes(source_));
}

// The cancel arrives during the first wait, yet all four tries are made. It takes effect
// afterwards, so the file gets opened but no agent starts.
TEST_F(RestoreJobTest, CancelDoesNotCutTheTriesShort) {
    device_.createFailures = 3;
    // Built here and not by Run, because the sleep callback needs a reference to the progress
    // object to cancel it.
    FakeProgress progress(link::JobInputs{link::JobMode::Restore, u"", source_, true, true});
    device_.onSleep = [&progress](int) { progress.RequestCancel(); };
    RunRestoreJob(progress, device_, kTiming);
    EXPECT_THAT(progress.results, ElementsAre(kelvo::base::IDCANCEL));
    EXPECT_EQ(device_.createFileCalls, 4);
    EXPECT_THAT(device_.commands, IsEmpty());
}

TEST_F(RestoreJobTest, GivesUpAfterTheLastTry) {
    // Far more failures than the job has tries, so the limit is what ends it.
    device_.createFailures = 1'000;
    EXPECT_THAT(Run(), ElementsAre(kelvo::base::IDCANCEL));
    // The first try is not one of the retries, hence the 1 added to createRetries.
    EXPECT_EQ(device_.createFileCalls, 1 + kTiming.createRetries);
    EXPECT_THAT(device_.commands, IsEmpty());
}

// A lost link must be told apart from a file in use: waiting helps with the second and not with
// the first, so there is one call and no sleep.
TEST_F(RestoreJobTest, AHandheldThatWentAwayIsNotTriedAgain) {
    device_.connectionLost = true;
    EXPECT_THAT(Run(), ElementsAre(kelvo::base::IDCANCEL));
    EXPECT_EQ(device_.createFileCalls, 1);
    EXPECT_EQ(device_.sleeps, 0);
}

struct RestoreFault {
    const char* name;
    // Gets the handheld and the source path by reference and changes them after SetUp and before
    // the run.
    std::function<void(FakeDevice&, std::filesystem::path&)> arrange;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails;
// without it the parameter would appear as raw bytes.
void PrintTo(const RestoreFault& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the existing fixture, so each fault starts from the same working setup.
class RestoreJobFaults : public RestoreJobTest,
                         public ::testing::WithParamInterface<RestoreFault> {};

TEST_P(RestoreJobFaults, EndWithCancel) {
    GetParam().arrange(device_, source_);
    EXPECT_THAT(Run(), ElementsAre(kelvo::base::IDCANCEL));
    // Only a file that arrived whole is ever restored from.
    if (GetParam().name != std::string("agent_stops")) {
        EXPECT_THAT(device_.commands, IsEmpty());
    }
}

// The missing file is "Mine.cvs.gone", as += on a path appends text without a separator. Cutting
// the script to one step leaves RestoreFlag at 1. Write calls count from 0, so a failure at call 1
// hits the five-byte second block. The names become parts of test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, RestoreJobFaults,
    ::testing::Values(
        RestoreFault{"no_handheld",
                     [](FakeDevice& d, std::filesystem::path&) { d.connects = false; }},
        RestoreFault{"missing_backup_file",
                     [](FakeDevice&, std::filesystem::path& p) { p += ".gone"; }},
        RestoreFault{"agent_not_deployed",
                     [](FakeDevice& d, std::filesystem::path&) { d.agentDeploys = false; }},
        RestoreFault{"agent_stops",
                     [](FakeDevice& d, std::filesystem::path&) { d.agentScript.resize(1); }},
        RestoreFault{"write_fails_in_second_block",
                     [](FakeDevice& d, std::filesystem::path&) { d.writeFailsAtCall = 1; }}),
    [](const ::testing::TestParamInfo<RestoreFault>& param) { return param.param.name; });

// The cancel comes from within the first write. That block is completed, the remaining five bytes
// are not sent, and the incomplete file stays on the handheld without an agent being started on
// it.
TEST_F(RestoreJobTest, ACancelWhileSendingStartsNoAgent) {
    FakeProgress progress(link::JobInputs{link::JobMode::Restore, u"", source_, true, true});
    device_.onWrite = [&progress](int) { progress.RequestCancel(); };
    RunRestoreJob(progress, device_, kTiming);
    EXPECT_THAT(progress.results, ElementsAre(kelvo::base::IDCANCEL));
    EXPECT_EQ(OnHandheld().size(), 1'048'576u);  // stopped after the first block
    EXPECT_THAT(device_.commands, IsEmpty());
}

// A backup file as the agent writes it: a device section without records
// and `simEntries` SIM entries (no SIM section for -1).
std::vector<std::uint8_t> AgentBackup(int simEntries) {
    backupfile::MemorySink sink;
    {
        backupfile::BackupFileWriter writer(sink);
        // For -1 the total must be 0; a direct cast would make it 4294967295.
        writer.WriteLeadingTotal(static_cast<std::uint32_t>(std::max(simEntries, 0)));
        writer.BeginSection(backupfile::Section::Device, 0);
        if (simEntries >= 0) {
            writer.BeginSection(backupfile::Section::Sim, static_cast<std::uint32_t>(simEntries));
            for (int i = 0; i < simEntries; ++i) {
                // Gives each entry a different name, "Name A" for 0 and "Name B" for 1, so records
                // that are swapped or repeated change the bytes.
                const std::u16string name =
                    u"Name " + std::u16string(1, static_cast<char16_t>(u'A' + i));
                backupfile::WriteSimEntryRecord({145, 1, name, u"+4912345"}, writer);
            }
        }
        // Must come before the bytes are taken from the sink, which outlives the writer's block
        // for that reason.
        writer.Finish();
    }
    return sink.bytes();
}

// The restore with its safety copy: what the handheld holds is saved whole
// into the data folder before anything on the handheld changes, and when
// that cannot be done nothing on the handheld changes at all.
class SafetyCopyTest : public RestoreJobTest {
protected:
    void SetUp() override {
        // The base setup comes first, as it writes the source file and scripts the restore that
        // follows the copy.
        RestoreJobTest::SetUp();
        copy_ = folder_.path() / "Before restore 2026-12-25 07-00-00.cvs";
        // The result of the backup lies ready from the start, because the scripted agent moves
        // status values and does not write this file. Its two entries match the TotalItem of 2
        // announced below.
        device_.files[std::u16string(base::kBackupFilePath)] = AgentBackup(2);
        // Scripts by command, so that the backup before the restore has its own progress, while
        // "Restore" goes on using agentScript.
        device_.scriptFor[u"BackupAll"] = {
            {{u"BackupFlag", 1}, {u"TotalItem", 2}}, {{u"CurItem", 2}}, {{u"BackupFlag", 2}}};
        device_.scriptFor[u"BackupDevice"] = {{{u"BackupFlag", 1}, {u"TotalItem", 0}},
                                              {{u"BackupFlag", 2}}};
    }
    // The reference stays good until the next call, which replaces progress_. The sim argument
    // tells the job whether the SIM can be used, and with it which backup command it sends.
    FakeProgress& RunWithCopy(bool sim = true) {
        progress_ = std::make_unique<FakeProgress>(
            link::JobInputs{link::JobMode::Restore, u"", source_, true, sim});
        // Setting the path is what asks for the copy, so it has to happen before the job runs.
        progress_->SetSafetyCopyPath(copy_);
        RunRestoreJob(*progress_, device_, kTiming);
        EXPECT_EQ(device_.openHandles, 0);
        EXPECT_EQ(device_.openKeys, 0);
        return *progress_;
    }
    // True once a restore was started or its file was created. A backup command does not count, as
    // making the copy needs one. Uses contains, which adds no entry to the files.
    bool HandheldTouched() {
        return std::find(device_.commands.begin(), device_.commands.end(), u"Restore") !=
                   device_.commands.end() ||
               device_.files.contains(std::u16string(base::kRestoreFilePath));
    }

    std::filesystem::path copy_;
    std::unique_ptr<FakeProgress> progress_;
};

TEST_F(SafetyCopyTest, SavesWhatTheHandheldHoldsBeforeSendingAnything) {
    FakeProgress& progress = RunWithCopy();
    EXPECT_THAT(progress.results, ElementsAre(kelvo::base::IDOK));
    EXPECT_EQ(progress.SafetyCopy(), link::SafetyCopyOutcome::Made);
    EXPECT_THAT(progress.stages, ElementsAre(link::JobStage::SafetyCopy, link::JobStage::Restore));
    EXPECT_EQ(ReadBytes(copy_), AgentBackup(2));
    EXPECT_EQ(progress.SafetyCopyCounts().device, 0u) << "counted by the check of the copy";
    EXPECT_EQ(progress.SafetyCopyCounts().sim, 2u);
    EXPECT_EQ(OnHandheld(), ReadBytes(source_));
    EXPECT_THAT(device_.commands, ElementsAre(u"BackupAll", u"Restore"));
    // One "connect" and one look at the processes serve both stages, so no other job can slip in
    // between. The backup is opened for reading before RestoreContacts.cvs is created.
    EXPECT_THAT(
        device_.log,
        ElementsAre("connect", "processes Tolvane.exe", "agent", "set TotalItem=0", "set CurItem=0",
                    "set BackupFlag=0", "start \\Windows\\Tolvane.exe BackupAll",
                    "set BackupFlag=0", "create \\Windows\\BackupContacts.cvs",
                    "create \\Windows\\RestoreContacts.cvs", "write 1048576", "write 5", "agent",
                    "set TotalItem=0", "set CurItem=0", "set RestoreFlag=0",
                    "start \\Windows\\Tolvane.exe Restore", "set RestoreFlag=0"));
    // Each stage has its bar from 0 to 100.
    const auto full = std::find(progress.bars.begin(), progress.bars.end(), 100);
    // Looks for a 0 after the first 100, which is where the second stage starts over. If 100 had
    // not been reached, both searches would end at end() and the check below would fail.
    const auto again = std::find(full, progress.bars.end(), 0);
    EXPECT_EQ(progress.bars.front(), 0);
    EXPECT_NE(again, progress.bars.end());
    EXPECT_EQ(progress.bars.back(), 100);
    // The finished copy is the one new file; no partly written helper file may remain beside it.
    EXPECT_THAT(folder_.Names(), ::testing::UnorderedElementsAre("Mine.cvs", copy_.filename()));
}

TEST_F(SafetyCopyTest, WithoutAUsableSimOnlyTheDeviceContactsAreSaved) {
    // A file without a SIM section is whole here because only the device contacts were asked for.
    // The same file after "BackupAll" is refused, as the no_sim_section fault shows.
    device_.files[std::u16string(base::kBackupFilePath)] = AgentBackup(-1);
    EXPECT_THAT(RunWithCopy(false).results, ElementsAre(kelvo::base::IDOK));
    EXPECT_THAT(device_.commands, ElementsAre(u"BackupDevice", u"Restore"));
    EXPECT_EQ(ReadBytes(copy_), AgentBackup(-1));
}

TEST_F(SafetyCopyTest, NoPathNoCopy) {
    EXPECT_THAT(Run(), ElementsAre(kelvo::base::IDOK));
    EXPECT_THAT(device_.commands, ElementsAre(u"Restore"));
    EXPECT_THAT(folder_.Names(), ElementsAre("Mine.cvs"));
}

struct SafetyCopyFault {
    const char* name;
    // The reason the job must give, which tells trouble with the PC's folder, with the handheld
    // and with the copied file apart.
    link::SafetyCopyOutcome outcome;
    // The copy's path is passed by reference so that a case can point it somewhere that cannot be
    // written.
    std::function<void(FakeDevice&, std::filesystem::path& copy)> arrange;
};

void PrintTo(const SafetyCopyFault& c, std::ostream* os) { *os << c.name; }

class SafetyCopyFaults : public SafetyCopyTest,
                         public ::testing::WithParamInterface<SafetyCopyFault> {};

TEST_P(SafetyCopyFaults, LeaveTheHandheldAsItWasAndNoFile) {
    // Has to come before RunWithCopy, which reads copy_ when it sets up the progress.
    GetParam().arrange(device_, copy_);
    FakeProgress& progress = RunWithCopy();
    EXPECT_THAT(progress.results, ElementsAre(kelvo::base::IDCANCEL));
    EXPECT_EQ(progress.SafetyCopy(), GetParam().outcome);
    // The Restore stage is not entered at all, so the failed copy ends the whole job and not just
    // its own part.
    EXPECT_THAT(progress.stages, ElementsAre(link::JobStage::SafetyCopy));
    EXPECT_EQ(progress.SafetyCopyCounts().sim, 0u) << "no copy, no counts";
    EXPECT_FALSE(HandheldTouched());
    EXPECT_THAT(folder_.Names(), ElementsAre("Mine.cvs"));
}

using Outcome = link::SafetyCopyOutcome;

INSTANTIATE_TEST_SUITE_P(
    Faults, SafetyCopyFaults,
    ::testing::Values(
        SafetyCopyFault{"folder_under_a_regular_file", Outcome::FolderNotWritable,
                        [](FakeDevice&, std::filesystem::path& copy) {
                            // Mine.cvs is a regular file, so nothing can be created below it,
                            // whatever the user's rights are.
                            copy = copy.parent_path() / "Mine.cvs" / "copy.cvs";
                        }},
        SafetyCopyFault{"folder_missing", Outcome::FolderNotWritable,
                        [](FakeDevice&, std::filesystem::path& copy) {
                            copy = copy.parent_path() / "gone" / "copy.cvs";
                        }},
        SafetyCopyFault{"agent_not_deployed", Outcome::HandheldFailed,
                        [](FakeDevice& d, std::filesystem::path&) { d.agentDeploys = false; }},
        SafetyCopyFault{
            "agent_stops", Outcome::HandheldFailed,
            [](FakeDevice& d, std::filesystem::path&) { d.scriptFor[u"BackupAll"].resize(1); }},
        SafetyCopyFault{"no_result_file", Outcome::HandheldFailed,
                        [](FakeDevice& d, std::filesystem::path&) { d.files.clear(); }},
        SafetyCopyFault{"read_fails", Outcome::HandheldFailed,
                        [](FakeDevice& d, std::filesystem::path&) { d.readFailsAtCall = 0; }},
        SafetyCopyFault{"handheld_gone_during_read", Outcome::HandheldFailed,
                        [](FakeDevice& d, std::filesystem::path&) {
                            // The file can still be opened; the link goes with the first read, so
                            // the copy fails after it has begun.
                            d.onRead = [&d](int) { d.connectionLost = true; };
                        }},
        // The agent announced three, and one could not be read.
        SafetyCopyFault{"a_contact_left_out", Outcome::NotWhole,
                        [](FakeDevice& d, std::filesystem::path&) {
                            // The file itself is sound, with a total of 2 and two records. Only
                            // comparing it with the 3 the agent announced reveals the contact left
                            // out.
                            d.scriptFor[u"BackupAll"][0][u"TotalItem"] = 3;
                        }},
        SafetyCopyFault{"no_sim_section", Outcome::NotWhole,
                        [](FakeDevice& d, std::filesystem::path&) {
                            d.files[std::u16string(base::kBackupFilePath)] = AgentBackup(-1);
                            // Makes the announced number agree with the file's total of 0, so the
                            // missing SIM section is the one thing left to find.
                            d.scriptFor[u"BackupAll"][0][u"TotalItem"] = 0;
                        }},
        SafetyCopyFault{"cut_short", Outcome::NotWhole,
                        [](FakeDevice& d, std::filesystem::path&) {
                            // Total, device tag and device count take 4 + 8 + 4 = 16 bytes, so 20
                            // bytes end in the middle of the SIM section's tag.
                            d.files[std::u16string(base::kBackupFilePath)].resize(20);
                        }}),
    [](const ::testing::TestParamInfo<SafetyCopyFault>& param) { return param.param.name; });

TEST_F(SafetyCopyTest, TheCopyAloneSendsNothing) {
    FakeProgress progress(link::JobInputs{link::JobMode::Restore, u"", source_, true, true});
    progress.SetSafetyCopyPath(copy_);
    // The inputs name a restore and its source, yet this job stops after the copy, so the restore
    // file must not appear on the handheld.
    RunSafetyCopyJob(progress, device_, kTiming);
    EXPECT_THAT(progress.results, ElementsAre(kelvo::base::IDOK));
    EXPECT_EQ(progress.SafetyCopy(), link::SafetyCopyOutcome::Made);
    EXPECT_EQ(ReadBytes(copy_), AgentBackup(2));
    EXPECT_THAT(device_.commands, ElementsAre(u"BackupAll"));
    EXPECT_FALSE(HandheldTouched());

    device_.onRead = [this](int) { device_.connectionLost = true; };
    // The copy from the first run is removed so that the folder check at the end can show that the
    // failed run left none.
    std::filesystem::remove(copy_);
    FakeProgress failed(link::JobInputs{link::JobMode::Restore, u"", source_, true, true});
    failed.SetSafetyCopyPath(copy_);
    RunSafetyCopyJob(failed, device_, kTiming);
    EXPECT_THAT(failed.results, ElementsAre(kelvo::base::IDCANCEL));
    EXPECT_EQ(failed.SafetyCopy(), link::SafetyCopyOutcome::HandheldFailed);
    EXPECT_THAT(folder_.Names(), ElementsAre("Mine.cvs"));
}

// A copy taken while another job runs would take that job's backup file.
TEST_F(SafetyCopyTest, TheCopyAloneLeavesABusyHandheldAlone) {
    device_.agents = {{41, u"Restore"}};
    device_.status = {{u"AgentProcess", 41}, {u"JobStarted", 1'700'000'000}, {u"RestoreFlag", 1}};
    // Taken to show that the refused copy resets no status value, as those belong to the restore
    // that is running.
    const auto before = device_.status;
    FakeProgress progress(link::JobInputs{link::JobMode::Restore, u"", source_, true, true});
    progress.SetSafetyCopyPath(copy_);
    RunSafetyCopyJob(progress, device_, kTiming);
    EXPECT_THAT(progress.results, ElementsAre(kelvo::base::IDCANCEL));
    EXPECT_EQ(progress.Outcome().failure, link::JobFailure::Busy);
    EXPECT_EQ(progress.Outcome().busy.kind, base::JobKind::Restore);
    EXPECT_THAT(device_.commands, IsEmpty());
    EXPECT_EQ(device_.status, before);
    EXPECT_THAT(folder_.Names(), ElementsAre("Mine.cvs"));
}

TEST_F(SafetyCopyTest, AnExistingFileAtThePathIsLeftAsItWasOnFailure) {
    // Ten bytes that differ from any backup, so a file that was truncated, replaced or removed by
    // the failed copy would be noticed.
    WriteBytes(copy_, Pattern(10, 1));
    device_.readFailsAtCall = 0;
    RunWithCopy();
    EXPECT_EQ(ReadBytes(copy_), Pattern(10, 1));
    EXPECT_FALSE(HandheldTouched());
}

// Without a transfer buffer no job that moves files begins: each says why
// ("Other") and leaves the handheld and the PC as they were.
TEST_F(SafetyCopyTest, NoTransferBufferEndsEveryFileJobBeforeItBegins) {
    struct Case {
        const char* name;
        // The backup, restore and copy jobs share this signature, so one loop can run them all.
        void (*run)(link::JobProgress&, IDeviceLink&, const JobTiming&);
        bool copy;
    };
    const auto target = folder_.path() / "new.cvs";
    for (const Case& c : {Case{"backup", RunBackupJob, false}, Case{"restore", RunRestoreJob, true},
                          Case{"restore without copy", RunRestoreJob, false},
                          Case{"safety copy", RunSafetyCopyJob, true}}) {
        SCOPED_TRACE(c.name);
        // A new handheld for each case keeps the commands apart. It gets the fixture's files and
        // scripts, so that the missing buffer is the one reason to fail.
        FakeDevice device;
        device.bufferAvailable = false;
        device.files = device_.files;
        device.scriptFor = device_.scriptFor;
        // The backup writes to the PC and so gets a path that does not exist yet; if it created
        // the file before failing, new.cvs would show up in the folder.
        const bool backup = c.run == RunBackupJob;
        FakeProgress progress(
            link::JobInputs{backup ? link::JobMode::Backup : link::JobMode::Restore, u"new",
                            backup ? target : source_, true, true});
        if (c.copy) progress.SetSafetyCopyPath(copy_);
        c.run(progress, device, kTiming);
        EXPECT_THAT(progress.results, ElementsAre(kelvo::base::IDCANCEL));
        EXPECT_EQ(progress.Outcome().failure, link::JobFailure::Other);
        // Holds even where a copy path was set: the job ends before the copy stage, so there is no
        // copy outcome to report.
        EXPECT_EQ(progress.SafetyCopy(), link::SafetyCopyOutcome::NotAsked);
        EXPECT_THAT(device.commands, IsEmpty());
        EXPECT_FALSE(device.files.contains(std::u16string(base::kRestoreFilePath)));
        EXPECT_EQ(device.openHandles, 0);
        EXPECT_THAT(folder_.Names(), ElementsAre("Mine.cvs"));
    }
}

TEST(ReadOddCount, ReadsTheValueOrZero) {
    struct Case {
        bool keyExists;
        std::optional<std::uint32_t> value;
        std::int32_t expected;
    };
    // A missing key reads as 0 whatever value is set, and so does a missing value. 0xFFFFFFFF
    // comes back as -1, the signed reading of the same bits.
    for (const Case& c : {Case{false, 5u, 0}, Case{true, std::nullopt, 0}, Case{true, 0u, 0},
                          Case{true, 1u, 1}, Case{true, 2u, 2}, Case{true, 0xFFFFFFFFu, -1}}) {
        FakeDevice device;
        device.statusKeyExists = c.keyExists;
        if (c.value) device.status[u"OddCount"] = *c.value;
        EXPECT_EQ(ReadOddCount(device), c.expected);
        // The key must be closed on the paths that find no value, too.
        EXPECT_EQ(device.openKeys, 0);
    }
}

}  // namespace
}  // namespace kelvo::jobs::testing
