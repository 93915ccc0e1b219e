// Jobs from several `kelvo` processes against one served handheld, with its
// store slowed down so that a restore is surely still running: a second job
// is refused with exit code 4 and leaves the first alone, a failed step is
// never reported as done, and a pulled job says what it may have left.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <memory>
#include <string_view>
#include <thread>

#include "e2e_support.h"

namespace kelvo::e2e {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// "the handheld is busy with a restore (started 12:03:10); try again when
// it has finished", after the verb.
std::string BusyLine(const std::string& verb, const std::string& job) {
    return "kelvo " + verb + ": the handheld is busy with " + job +
           " \\(started [0-9]{2}:[0-9]{2}:[0-9]{2}\\); try again when it has finished\n";
}

class OneJobAtATime : public ServedKelvoTest {
protected:
    OneJobAtATime()
        : ServedKelvoTest("kelvo-one-job",
                          {"--contacts", "20", "--sim-entries", "3", "--sim-places", "10"}) {}

    // Each contact the store hands over or saves takes this long: 20
    // contacts make a backup or restore of some seconds, well past the time
    // a new job gives a running one to end.
    void SlowStore(int milliseconds = 250) const {
        SetFault("pim.delay", std::to_string(milliseconds));
    }
    // A backup of the handheld as it is now, and what it holds; then the
    // handheld gets one contact more, which a restore of the file takes away.
    std::filesystem::path BackupThenChange(std::string* backedUp) {
        const auto file = base_ / "before.cvs";
        EXPECT_EQ(Kelvo({"backup", "--device", "--sim", file.string()}).exitCode, 0);
        *backedUp = handheld_->Holdings();
        EXPECT_EQ(handheld_->Handheld({"contacts", "add", "FirstName=Zed"}).exitCode, 0);
        return file;
    }
};

// A second job while a restore runs, whichever it is: refused at once, with
// nothing written anywhere, and the restore goes on to the end.
struct SecondJob {
    const char* name;
    std::vector<std::string> args;  // "OTHER" stands for a second file
    const char* verb;
};

void PrintTo(const SecondJob& job, std::ostream* out) { *out << job.name; }

class SecondJobDuringARestore : public OneJobAtATime,
                                public ::testing::WithParamInterface<SecondJob> {};

TEST_P(SecondJobDuringARestore, IsRefusedAndTheRestoreFinishes) {
    std::string backedUp;
    const auto file = BackupThenChange(&backedUp);
    const auto other = base_ / "other.cvs";
    const std::string network = handheld_->Handheld({"net"}).out;
    // The second restore's own file: the handheld's contacts with Zed.
    const auto withZed = base_ / "with-zed.cvs";
    ASSERT_EQ(Kelvo({"backup", "--device", "--sim", withZed.string()}).exitCode, 0);
    SlowStore();

    const auto restore = StartKelvo({"restore", "--yes", file.string()});
    ASSERT_TRUE(AgentRunning("Restore"));
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        if (arg == "OTHER") arg = other.string();
        if (arg == "WITHZED") arg = withZed.string();
    }
    const ProgramRun second = Kelvo(args);
    EXPECT_EQ(second.exitCode, 4) << second.err;
    EXPECT_THAT(second.err, ContainsRegex(BusyLine(GetParam().verb, "a restore")));
    EXPECT_THAT(second.out, Not(HasSubstr("complete")));
    EXPECT_FALSE(std::filesystem::exists(other));

    const ProgramRun first = restore->Wait();
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("Restore complete."));
    EXPECT_EQ(handheld_->Holdings(), backedUp);
    EXPECT_EQ(handheld_->Handheld({"net"}).out, network);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SecondJobDuringARestore,
    ::testing::Values(SecondJob{"Backup", {"backup", "--device", "--sim", "OTHER"}, "backup"},
                      SecondJob{"Restore", {"restore", "--yes", "WITHZED"}, "restore"},
                      SecondJob{"Network", {"network", "0", "0"}, "network"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(OneJobAtATime, ASecondBackupWaitsForNoneAndNamesTheFirst) {
    SlowStore();
    const auto first = base_ / "first.cvs";
    const auto second = base_ / "second.cvs";
    const auto running = StartKelvo({"backup", "--device", "--sim", first.string()});
    ASSERT_TRUE(AgentRunning("BackupAll"));
    const ProgramRun refused = Kelvo({"backup", "--device", second.string()});
    EXPECT_EQ(refused.exitCode, 4) << refused.err;
    EXPECT_THAT(refused.err, ContainsRegex(BusyLine("backup", "a backup")));
    EXPECT_FALSE(std::filesystem::exists(second));
    const ProgramRun done = running->Wait();
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(Kelvo({"counts", first.string()}).out, "device: 20\nsim: 3\n");
}

// kelvo killed during a restore: its agent goes on, and the next job waits
// for it rather than cutting it short.
TEST_F(OneJobAtATime, AnAgentLeftByAKilledKelvoKeepsTheHandheldBusy) {
    std::string backedUp;
    const auto file = BackupThenChange(&backedUp);
    SlowStore();
    auto restore = StartKelvo({"restore", "--yes", "--no-safety-copy", file.string()});
    ASSERT_TRUE(AgentRunning("Restore"));
    restore->Signal(SIGKILL);
    EXPECT_EQ(restore->Wait().exitCode, 128 + SIGKILL);

    const auto other = base_ / "other.cvs";
    const ProgramRun refused = Kelvo({"backup", "--device", "--sim", other.string()});
    EXPECT_EQ(refused.exitCode, 4) << refused.err;
    EXPECT_THAT(refused.err, ContainsRegex(BusyLine("backup", "a restore")));
    ASSERT_TRUE(handheld_->WaitUntilQuiet());
    EXPECT_EQ(handheld_->Holdings(), backedUp);  // the whole new set
}

// The handheld pulled while its agent replaces the contacts: kelvo says the
// handheld may still be at it, and once it is cradled again the next job
// is refused until the agent has finished.
TEST_F(OneJobAtATime, APulledRestoreSaysTheHandheldMayStillBeReplacingContacts) {
    std::string backedUp;
    const auto file = BackupThenChange(&backedUp);
    SlowStore(400);
    auto restore = StartKelvo({"restore", "--yes", file.string()});
    ASSERT_TRUE(AgentRunning("Restore"));
    handheld_->Kill();
    const ProgramRun pulled = restore->Wait();
    EXPECT_EQ(pulled.exitCode, 3) << pulled.err;
    EXPECT_THAT(pulled.err, HasSubstr("kelvo restore: the link to the handheld was lost while it "
                                      "was replacing its contacts; it may still be replacing "
                                      "them: cradle it again and wait until it has finished "
                                      "before the next job\n"));
    // Where the contacts it held before went.
    EXPECT_THAT(pulled.out, HasSubstr("Saved the handheld's contacts first to "));
    EXPECT_THAT(pulled.out, Not(HasSubstr("Restore complete.")));

    ASSERT_TRUE(handheld_->Serve());
    if (handheld_->Handheld({"ps"}).out.find("Restore") != std::string::npos) {
        const ProgramRun refused = Kelvo({"backup", "--device", (base_ / "x.cvs").string()});
        EXPECT_EQ(refused.exitCode, 4) << refused.err;
        EXPECT_THAT(refused.err, ContainsRegex(BusyLine("backup", "a restore")));
    }
    ASSERT_TRUE(handheld_->WaitUntilQuiet());
    EXPECT_EQ(handheld_->Holdings(), backedUp);
}

// A restore whose agent cannot open the store or read the file changes
// nothing, and says so instead of "Restore complete.".
class RestoreWithAFailingStore : public OneJobAtATime,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(RestoreWithAFailingStore, FailsWithTheReason) {
    std::string backedUp;
    const auto file = BackupThenChange(&backedUp);
    const std::string before = handheld_->Holdings();
    SetFault(GetParam());
    const ProgramRun run = Kelvo({"restore", "--yes", "--no-safety-copy", file.string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_THAT(run.out, Not(HasSubstr("Restore complete.")));
    const bool fileUnread = std::string_view(GetParam()).starts_with("fs.");
    EXPECT_THAT(run.err,
                HasSubstr(fileUnread ? "kelvo restore: the handheld could not read the whole "
                                       "backup file, so not every contact was restored; "
                                     : "kelvo restore: the contact store or the SIM card of the "
                                       "handheld could not be opened; "));
    ASSERT_TRUE(handheld_->WaitUntilQuiet());
    EXPECT_EQ(handheld_->Holdings(), before);
}

INSTANTIATE_TEST_SUITE_P(Faults, RestoreWithAFailingStore,
                         ::testing::Values("pim.logon", "pim.folder", "pim.create",
                                           "fs.readfail:\\Windows\\RestoreContacts.cvs"),
                         [](const auto& param) {
                             std::string name = param.param;
                             for (char& c : name)
                                 if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
                             return name;
                         });

class NetworkWithFailingProvisioning : public OneJobAtATime,
                                       public ::testing::WithParamInterface<const char*> {};

TEST_P(NetworkWithFailingProvisioning, FailsWithTheReason) {
    const std::string before = handheld_->Handheld({"net"}).out;
    SetFault(GetParam(), std::string_view(GetParam()).starts_with("connmgr.") ? "1" : "");
    const ProgramRun run = Kelvo({"network", "0", "0"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_THAT(run.out, Not(HasSubstr("complete")));
    EXPECT_THAT(run.err,
                HasSubstr("kelvo network: the handheld did not apply the network settings; "));
    EXPECT_EQ(handheld_->Handheld({"net"}).out, before);
}

INSTANTIATE_TEST_SUITE_P(Faults, NetworkWithFailingProvisioning,
                         ::testing::Values("connmgr.provision.failafter",
                                           "fs.readfail:\\Windows\\TarvikCPF.cpf"),
                         [](const auto& param) {
                             return std::string_view(param.param).starts_with("fs.")
                                        ? std::string("PackageUnreadable")
                                        : std::string("ProvisioningFails");
                         });

// `kelvo status` from one process while another backs up again and again:
// the handheld is there all the time, and says so every time.
TEST_F(OneJobAtATime, StatusIsTrueWhileAnotherSessionBacksUp) {
    std::atomic<bool> stop{false};
    std::atomic<int> backups{0};
    std::thread other([&] {
        const auto file = base_ / "loop.cvs";
        while (!stop) {
            if (Kelvo({"backup", "--device", "--sim", file.string()}).exitCode == 0) ++backups;
        }
    });
    int connected = 0;
    constexpr int kPolls = 60;
    for (int i = 0; i < kPolls; ++i) {
        const ProgramRun status = Kelvo({"status"});
        if (status.exitCode == 0 && status.out.starts_with("handheld: connected\n")) ++connected;
    }
    stop = true;
    other.join();
    EXPECT_EQ(connected, kPolls);
    EXPECT_GT(backups.load(), 0);
}

}  // namespace
}  // namespace kelvo::e2e
