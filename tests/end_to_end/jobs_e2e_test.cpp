// The remote jobs through the real adapter, a served handheld and the real
// agent: every backup command word, a restore round trip, SIM overflow,
// network settings, cancel, and a server that dies mid-job.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kelvo/jobs/backup_job.h>
#include <kelvo/jobs/handheld_busy.h>
#include <kelvo/jobs/network_job.h>
#include <kelvo/jobs/rapi_device_link.h>
#include <kelvo/jobs/restore_file_check.h>
#include <kelvo/jobs/restore_job.h>
#include <kelvo/link/connect_device.h>
#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "e2e_support.h"

namespace kelvo::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Short enough for a test, long enough for the agent on a loaded machine.
constexpr jobs::JobTiming kTiming{std::chrono::milliseconds(200), std::chrono::milliseconds(15'000),
                                  3, std::chrono::milliseconds(200)};

// Takes the place of the progress dialog: a job reports to it, and it keeps each bar position and
// end result for the test to read once the job has returned. The onBar hook runs inside the job's
// own report, so a test can act at a known point of the job.
class RecordingProgress final : public link::JobProgress {
public:
    using JobProgress::JobProgress;
    void SetBarPos(int percent) override {
        std::function<void(int)> hook;
        {
            const std::lock_guard lock(mutex_);
            bars.push_back(percent);
            // The hook is copied under the lock but called after it is released: a hook may take
            // its time, kill the server or report again, and mutex_ is not recursive.
            hook = onBar;
        }
        if (hook) hook(percent);
    }
    // A list rather than one value, so that a job ending its dialog twice, or not at all, shows up
    // in the size.
    void EndDialog(int result) override { results.push_back(result); }
    void BeginStage(link::JobStage begun) override { stage = begun; }

    // Atomic because hooks read it without mutex_. It starts as Restore, so until a job announces
    // another stage, its bars count as the restore's.
    std::atomic<link::JobStage> stage{link::JobStage::Restore};
    std::mutex mutex_;
    std::vector<int> bars;
    std::vector<int> results;
    std::function<void(int)> onBar;
};

class JobsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(base_ / "tmp");
        std::filesystem::create_directory(base_ / "pc");
        // Temporary folders made under TMPDIR then land in the test's own folder, where a test can
        // check that none is left behind.
        setenv("TMPDIR", (base_ / "tmp").c_str(), 1);
    }
    // The socket path and TMPDIR belong to the whole process, so both are cleared for the next
    // test in it; the handhelds go first, while both still stand.
    void TearDown() override {
        handhelds_.clear();
        link::SetDeviceSocketPath(std::nullopt);
        unsetenv("TMPDIR");
    }
    ServedHandheld& Make(const std::string& name, const std::vector<std::string>& options) {
        // Held by pointer, so the references handed out here stay good when a later handheld makes
        // the vector grow.
        handhelds_.push_back(std::make_unique<ServedHandheld>(base_, name, options));
        // EXPECT and not ASSERT, since ASSERT can only return from a function that returns void.
        EXPECT_TRUE(handhelds_.back()->made());
        return *handhelds_.back();
    }
    ServedHandheld& Served(const std::string& name, const std::vector<std::string>& options) {
        ServedHandheld& handheld = Make(name, options);
        EXPECT_TRUE(handheld.Serve());
        return handheld;
    }
    // Runs a whole backup on the calling thread and returns the result it ended with, or -1 if it
    // ended without one. The progress stays in progress_ until the next run, for tests that look
    // at its bars or outcome.
    int Backup(const std::filesystem::path& target, bool device, bool sim,
               RecordingProgress** seen = nullptr) {
        progress_ = std::make_unique<RecordingProgress>(
            link::JobInputs{link::JobMode::Backup, u"x.cvs", target, device, sim});
        // Handed out before the job starts, so that a hook can reach the progress while the job
        // still runs.
        if (seen != nullptr) *seen = progress_.get();
        if (onBar_) progress_->onBar = onBar_;
        jobs::RunBackupJob(*progress_, device_, kTiming);
        EXPECT_EQ(progress_->results.size(), 1u);
        return progress_->results.empty() ? -1 : progress_->results.front();
    }
    // Like Backup, but with no safety copy path set; the tests that want a safety copy build their
    // own progress.
    int Restore(const std::filesystem::path& file) {
        progress_ = std::make_unique<RecordingProgress>(
            link::JobInputs{link::JobMode::Restore, u"", file, true, true});
        if (onBar_) progress_->onBar = onBar_;
        jobs::RunRestoreJob(*progress_, device_, kTiming);
        EXPECT_EQ(progress_->results.size(), 1u);
        return progress_->results.empty() ? -1 : progress_->results.front();
    }
    // Also shows pending files a job left beside its target. The order of a directory listing is
    // unspecified, so an exact comparison suits a folder expected to hold one file.
    std::vector<std::string> PcFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(base_ / "pc"))
            names.push_back(entry.path().filename());
        return names;
    }

    // The order of these members matters: base_ is read from folder_ and device_ is built on
    // resources_. Destruction runs backwards, so the folder is removed last, after all that works
    // in it.
    const TempFolder folder_{"kelvo-jobs-e2e"};
    const std::filesystem::path base_ = folder_.path();
    BuiltResources resources_;
    jobs::RapiDeviceLink device_{resources_};
    std::vector<std::unique_ptr<ServedHandheld>> handhelds_;
    std::unique_ptr<RecordingProgress> progress_;
    std::function<void(int)> onBar_;
};

TEST_F(JobsEndToEnd, BacksUpWithEachCommandWord) {
    Served("hh", {"--contacts", "4", "--sim-entries", "3", "--sim-places", "10"});
    struct Case {
        bool device, sim;
        std::int32_t deviceCount, simCount;
    };
    // All three runs write the same target, so the later two replace an existing file. The counts
    // tell the runs apart: 4 and 0, then 0 and 3, then 4 and 3.
    for (const Case& c :
         {Case{true, false, 4, 0}, Case{false, true, 0, 3}, Case{true, true, 4, 3}}) {
        const auto target = base_ / "pc" / "Mine.cvs";
        ASSERT_EQ(Backup(target, c.device, c.sim), kelvo::base::IDOK) << c.device << c.sim;
        const jobs::RestoreFileCheck check = jobs::CheckRestoreFile(target);
        EXPECT_TRUE(check.whole);
        EXPECT_EQ(check.deviceCount, c.deviceCount);
        EXPECT_EQ(check.simCount, c.simCount);
        EXPECT_EQ(progress_->bars.back(), 100);
    }
    EXPECT_THAT(PcFiles(), ::testing::ElementsAre("Mine.cvs"));
    EXPECT_TRUE(std::filesystem::is_empty(base_ / "tmp"));  // the agent's copy went with its folder
}

TEST_F(JobsEndToEnd, RestoreBringsBackWhatWasBackedUp) {
    ServedHandheld& source =
        Served("source", {"--contacts", "6", "--sim-entries", "4", "--sim-places", "10"});
    const auto file = base_ / "pc" / "All.cvs";
    ASSERT_EQ(Backup(file, true, true), kelvo::base::IDOK);
    const std::string contacts = source.Contacts();
    const std::string sim = source.SimEntries();
    // Gone before the target is served, so what the target ends up with can only have come from
    // the file.
    source.Kill();

    ServedHandheld& target =
        Served("target", {"--contacts", "2", "--sim-entries", "1", "--sim-places", "10"});
    // The two must differ beforehand (6 contacts against 2), or the equality after the restore
    // would prove nothing.
    ASSERT_NE(target.Contacts(), contacts);
    ASSERT_EQ(Restore(file), kelvo::base::IDOK);
    EXPECT_EQ(target.Contacts(), contacts);
    EXPECT_EQ(target.SimEntries(), sim);
    // The 4 entries fit in the target's 10 places, so none is counted as left over.
    EXPECT_EQ(jobs::ReadOddCount(device_), 0);
}

TEST_F(JobsEndToEnd, AHandheldPulledDuringTheRestoreComesBackFromItsSafetyCopy) {
    ServedHandheld& handheld =
        Served("hh", {"--contacts", "300", "--sim-entries", "4", "--sim-places", "10"});
    const auto file = base_ / "pc" / "Mine.cvs";
    ASSERT_EQ(Backup(file, true, true), kelvo::base::IDOK);
    // Added after the backup, so that the handheld and Mine.cvs differ: the file has 300 contacts,
    // the handheld 301. The safety copy is then known by its 301, and bringing back Zed can only
    // be its doing.
    ASSERT_EQ(handheld.Handheld({"contacts", "add", "FirstName=Zed"}).exitCode, 0);
    ASSERT_EQ(handheld.Handheld({"sim", "add", "Zed", "+4912345"}).exitCode, 0);
    const std::string before = handheld.Holdings();

    // Pulled once the agent is replacing the contacts (or, on a machine
    // too quick to show that, right as it ends).
    const auto copy = base_ / "pc" / "Before restore.cvs";
    progress_ = std::make_unique<RecordingProgress>(
        link::JobInputs{link::JobMode::Restore, u"", file, true, true});
    progress_->SetSafetyCopyPath(copy);
    RecordingProgress& progress = *progress_;
    progress.onBar = [&progress, &handheld](int percent) {
        // The stage check lets the bars of the safety copy pass, so the copy is finished before
        // the pull; a bar above 0 in the restore stage means that the restore is under way.
        if (progress.stage == link::JobStage::Restore && percent > 0) handheld.Kill();
    };
    // The job's result is left unchecked: the pull may come in the middle of the restore or just
    // as it ends.
    jobs::RunRestoreJob(progress, device_, kTiming);
    EXPECT_EQ(progress.SafetyCopy(), link::SafetyCopyOutcome::Made);
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(jobs::CheckRestoreFile(copy).deviceCount, 301);

    link::CeRapiUninit();
    // The agent may still be at work after the pull. Holdings read before it ends could change
    // again, and the next restore would meet it.
    ASSERT_TRUE(handheld.WaitUntilQuiet());
    EXPECT_NE(handheld.Holdings(), before);  // the restore went ahead, whole or not
    ASSERT_TRUE(handheld.Serve());
    ASSERT_EQ(Restore(copy), kelvo::base::IDOK);
    EXPECT_EQ(handheld.Holdings(), before);
}

// A restore after its safety copy goes on with the claim the copy took; when
// the handheld went meanwhile (and so gave the claim up, and may have had
// another job since), the restore is refused and sends nothing, so it never
// replaces contacts the copy lacks.
TEST_F(JobsEndToEnd, ARestoreHeldAfterItsCopyGoesOnlyOnTheSameClaim) {
    ServedHandheld& handheld =
        Served("hh", {"--contacts", "4", "--sim-entries", "2", "--sim-places", "10"});
    const auto file = base_ / "pc" / "Mine.cvs";
    ASSERT_EQ(Backup(file, true, true), kelvo::base::IDOK);
    for (const bool pulled : {true, false}) {
        SCOPED_TRACE(pulled ? "pulled after the copy" : "cradled throughout");
        // Makes the handheld differ from Mine.cvs, 5 contacts against 4 in the first round, so a
        // restore that went ahead shows in the holdings.
        ASSERT_EQ(handheld.Handheld({"contacts", "add", "FirstName=Zed"}).exitCode, 0);
        const std::string before = handheld.Holdings();
        // Lives for one round of the loop, so the second round starts with a hold of its own. It
        // is tied to device_, which the copy and the restore below share although each has its own
        // progress.
        const jobs::ClaimHold hold(device_);
        RecordingProgress copy(link::JobInputs{link::JobMode::Restore, u"", file, true, true});
        copy.SetSafetyCopyPath(base_ / "pc" / "copy.cvs");
        jobs::RunSafetyCopyJob(copy, device_, kTiming);
        ASSERT_EQ(copy.SafetyCopy(), link::SafetyCopyOutcome::Made);
        if (pulled) {
            handheld.Kill();
            ASSERT_TRUE(handheld.Serve());
        }
        const int result = Restore(file);
        EXPECT_EQ(result, pulled ? kelvo::base::IDCANCEL : kelvo::base::IDOK);
        if (pulled) {
            // A cancelled job ends with IDCANCEL too; the recorded failure is what tells a lost
            // handheld from a cancel.
            EXPECT_EQ(progress_->Outcome().failure, link::JobFailure::NoDevice);
            EXPECT_EQ(handheld.Holdings(), before);
            // Nor does a later job of the hold claim the handheld afresh.
            EXPECT_EQ(Restore(file), kelvo::base::IDCANCEL);
            EXPECT_EQ(handheld.Holdings(), before);
        } else {
            EXPECT_NE(handheld.Holdings(), before);
        }
    }
}

TEST_F(JobsEndToEnd, SimEntriesThatDoNotFitAreCounted) {
    Served("source", {"--contacts", "1", "--sim-entries", "5", "--sim-places", "10"});
    const auto file = base_ / "pc" / "Sim.cvs";
    ASSERT_EQ(Backup(file, false, true), kelvo::base::IDOK);
    handhelds_.back()->Kill();
    struct Case {
        const char* places;
        std::int32_t odd;
    };
    // Five entries are restored each time: 4 places leave 1 over and 4 on the SIM, 3 places leave
    // 2 over and 3 on the SIM.
    for (const Case& c : {Case{"4", 1}, Case{"3", 2}}) {
        ServedHandheld& small = Served(std::string("small") + c.places,
                                       {"--sim-entries", "0", "--sim-places", c.places});
        ASSERT_EQ(Restore(file), kelvo::base::IDOK);
        EXPECT_EQ(jobs::ReadOddCount(device_), c.odd);
        EXPECT_EQ(small.SimEntryCount(), 5u - static_cast<std::size_t>(c.odd));
        small.Kill();
    }
}

// Writes the calls down in one list, so a test checks their order as well as their presence.
// PumpEvents leaves no entry, which keeps the list the same however often a job calls it.
class RecordingUi final : public jobs::INetworkJobUi {
public:
    void ShowNoDevice() override { shown.push_back("no-device"); }
    void BeginWaitCursor() override { shown.push_back("wait"); }
    void EndWaitCursor() override { shown.push_back("normal"); }
    void PumpEvents() override {}
    void ShowOperatorNote() override { shown.push_back("note"); }
    void ShowCompletion() override { shown.push_back("complete"); }
    void ShowNoSettings(jobs::OperatorChoice) override { shown.push_back("no-settings"); }
    void ShowFailure(const link::JobOutcome& outcome) override {
        shown.push_back("failure");
        failure = outcome;
    }
    link::JobOutcome failure;
    std::vector<std::string> shown;
};

TEST_F(JobsEndToEnd, NetworkSettingsOfARussianOperatorAreApplied) {
    ServedHandheld& handheld = Served("hh", {});
    const std::string before = handheld.Handheld({"net"}).out;
    RecordingUi ui;
    EXPECT_EQ(jobs::RunNetworkJob(device_, resources_, ui, {0, 4}, kTiming),
              jobs::NetworkJobResult::Applied);
    // The wait cursor has to end before the completion is shown, and nothing else may be shown.
    EXPECT_THAT(ui.shown, ::testing::ElementsAre("wait", "normal", "complete"));
    const std::string after = handheld.Handheld({"net"}).out;
    EXPECT_THAT(after, HasSubstr("ras "));
    EXPECT_NE(after, before);
    EXPECT_THAT(
        handheld.Handheld({"reg", "get", "HKLM\\SOFTWARE\\KelvoAssistant", "NetworkFlag"}).out,
        HasSubstr("0"));
    EXPECT_TRUE(std::filesystem::is_empty(base_ / "tmp"));
}

TEST_F(JobsEndToEnd, OperatorsWithoutPackageSendNothing) {
    ServedHandheld& handheld = Served("hh", {});
    struct Case {
        jobs::OperatorChoice choice;
        std::vector<std::string> shown;
    };
    for (const Case& c : {Case{{2, 2}, {"no-settings"}}, Case{{1, 0}, {"no-settings"}}}) {
        RecordingUi ui;
        EXPECT_EQ(jobs::RunNetworkJob(device_, resources_, ui, c.choice, kTiming),
                  jobs::NetworkJobResult::NoPackage);
        // The exact list also rules out "wait": the job stops before it turns to the wait cursor.
        EXPECT_EQ(ui.shown, c.shown);
    }
    // Looked up in the folder that holds the handheld's file system on the host: neither the
    // settings package nor the agent may have been put there.
    EXPECT_FALSE(std::filesystem::exists(handheld.dir() / "fs" / "Windows" / "TarvikCPF.cpf"));
    EXPECT_FALSE(std::filesystem::exists(handheld.dir() / "fs" / "Windows" / "Tolvane.exe"));
}

// The agent's backup is held up by a result file that stays busy for a
// while, so the job is surely still waiting for it.
void HoldAgent(const ServedHandheld& handheld, const std::string& file) {
    EXPECT_EQ(handheld.Handheld({"fault", "set", "fs.busy:\\Windows\\" + file, "5000"}).exitCode,
              0);
}

TEST_F(JobsEndToEnd, CancelWhileTheAgentRunsKeepsTheOldFile) {
    ServedHandheld& handheld = Served("hh", {"--contacts", "5"});
    const auto target = base_ / "pc" / "Mine.cvs";
    { std::ofstream(target) << "an older backup"; }
    HoldAgent(handheld, "BackupContacts.cvs");
    RecordingProgress* progress = nullptr;
    // Captures the pointer by reference, as it is still null here; Backup fills it in before the
    // job can report its first bar.
    onBar_ = [&progress](int) { progress->RequestCancel(); };
    EXPECT_EQ(Backup(target, true, false, &progress), kelvo::base::IDCANCEL);
    EXPECT_EQ(ReadText(target), "an older backup");
    EXPECT_THAT(PcFiles(), ::testing::ElementsAre("Mine.cvs"));
}

// Joins on every way out of a test: destroying a thread that is still joinable would end the whole
// process. As a local of the test it also joins before TearDown destroys the handheld the thread
// uses.
struct ServerKill {
    std::thread killer;
    ~ServerKill() {
        if (killer.joinable()) killer.join();
    }
};

TEST_F(JobsEndToEnd, ALinkThatReconnectsWhenLostKeepsItsSessionWhileTheHandheldDoes) {
    ServedHandheld& handheld = Served("hh", {"--contacts", "5"});
    jobs::RapiDeviceLink keeping(resources_, jobs::RapiDeviceLink::Reconnect::WhenLost);
    // Opens a file, connects again, then writes through the old handle: the write succeeds only if
    // the second connect kept the session. The parameter does not hide the namespace in names such
    // as link::CeHandle, because a lookup before :: passes over variables.
    const auto handleOutlivesAConnect = [](jobs::RapiDeviceLink& link) {
        EXPECT_TRUE(link.ConnectDevice());
        const link::CeHandle file =
            link.CreateFile(u"\\Windows\\open.txt", link::GENERIC_WRITE, link::CREATE_ALWAYS);
        EXPECT_NE(file, link::INVALID_HANDLE_VALUE);
        EXPECT_TRUE(link.ConnectDevice());
        // A handle lives as long as the session it was opened in.
        const std::uint8_t byte = 1;
        std::uint32_t written = 0;
        const bool same = link.WriteFile(file, &byte, 1, &written);
        link.CloseHandle(file);
        return same;
    };
    EXPECT_FALSE(handleOutlivesAConnect(device_)) << "every connect a new session";
    EXPECT_TRUE(handleOutlivesAConnect(keeping));
    // A handheld gone and back is connected to anew, and its job runs.
    handheld.Kill();
    ASSERT_TRUE(handheld.Serve());
    EXPECT_TRUE(handleOutlivesAConnect(keeping));
    progress_ = std::make_unique<RecordingProgress>(
        link::JobInputs{link::JobMode::Backup, u"x.cvs", base_ / "pc" / "Mine.cvs", true, false});
    jobs::RunBackupJob(*progress_, keeping, kTiming);
    EXPECT_THAT(progress_->results, ::testing::ElementsAre(kelvo::base::IDOK));
}

TEST_F(JobsEndToEnd, ABackupFailsWhenTheServerDies) {
    ServedHandheld& handheld = Served("hh", {"--contacts", "5"});
    const auto target = base_ / "pc" / "Mine.cvs";
    { std::ofstream(target) << "an older backup"; }
    HoldAgent(handheld, "BackupContacts.cvs");
    ServerKill kill;
    onBar_ = [&](int percent) {
        // Starts one thread at most, even if 0 is reported again: assigning to a thread that is
        // still joinable would end the process. The kill comes from another thread so that this
        // hook returns and the job goes on to wait for the agent.
        if (percent == 0 && !kill.killer.joinable())
            kill.killer = std::thread([&handheld] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                handheld.Kill();
            });
    };
    EXPECT_EQ(Backup(target, true, false), kelvo::base::IDCANCEL);
    // Waits until the server is surely gone before the checks below. Joining a thread that never
    // started throws, so this also fails the test if no bar at 0 came.
    kill.killer.join();
    EXPECT_EQ(ReadText(target), "an older backup");
    EXPECT_THAT(PcFiles(), ::testing::ElementsAre("Mine.cvs"));
    EXPECT_FALSE(link::ConnectDevice());  // the page then shows the no-device box
}

TEST_F(JobsEndToEnd, ARestoreFailsWhenTheServerDies) {
    ServedHandheld& handheld =
        Served("hh", {"--contacts", "5", "--sim-entries", "2", "--sim-places", "10"});
    const auto file = base_ / "pc" / "All.cvs";
    ASSERT_EQ(Backup(file, true, true), kelvo::base::IDOK);
    ServerKill kill;
    // Set only after the backup above, which therefore runs without a hook.
    onBar_ = [&](int percent) {
        // Just before the agent starts: the file has been sent.
        if (percent == 0 && !kill.killer.joinable()) {
            HoldAgent(handheld, "RestoreContacts.cvs");
            kill.killer = std::thread([&handheld] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                handheld.Kill();
            });
        }
    };
    EXPECT_EQ(Restore(file), kelvo::base::IDCANCEL);
    kill.killer.join();
    EXPECT_FALSE(link::ConnectDevice());
}

}  // namespace
}  // namespace kelvo::e2e
