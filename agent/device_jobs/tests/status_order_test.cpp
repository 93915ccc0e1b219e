// The order of the status key writes is the protocol with the desktop
// program: every job and every failure path, write for write.
#include <functional>

#include "job_fixture.h"
#include "kelvo/agent/agent_entry.h"
#include "kelvo/agent/command_table.h"
#include "kelvo/agent/restore_job.h"

namespace kelvo::agent::testing {
namespace {

enum class FileAfter { Absent, Empty, Whole, Untouched };

struct OrderCase {
    const char* name;
    std::u16string_view command;
    std::function<void(JobTest&, FakeStores&)> setup;
    std::vector<std::string> writes;
    FileAfter file;
    base::JobResult network = base::JobResult::Done;  // what the network job answers
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class StatusOrderTest : public JobTest, public ::testing::WithParamInterface<OrderCase> {};

constexpr JobStamp kStamp{4242, 1'700'000'000};

// "AgentProcess", "JobStarted", then the job flag = 0.
std::vector<std::string> Start(const std::string& flag) {
    return {"AgentProcess=4242", "JobStarted=1700000000", flag + "=0"};
}

// "JobResult" (and for a restore "OddCount" = 0, for a backup "CutTexts" =
// 0), then the final flag.
std::vector<std::string> End(const std::string& flag, base::JobResult result) {
    std::vector<std::string> writes{"JobResult=" +
                                    std::to_string(static_cast<std::uint32_t>(result))};
    if (flag == "RestoreFlag") writes.push_back("OddCount=0");
    if (flag == "BackupFlag") writes.push_back("CutTexts=0");
    writes.push_back(flag + (flag == "NetworkFlag" ? "=1" : "=2"));
    return writes;
}

void OldBackupFile(JobTest& job) { job.PutFile(base::kBackupFilePath, {1, 2, 3}); }

void BusyFile(JobTest& job, std::u16string_view path) {
    job.handheld->faults().Set("fs.busy:" + handheld::ToUtf8(path));
}

TEST_P(StatusOrderTest, WritesInProtocolOrder) {
    const OrderCase& c = GetParam();
    if (c.setup) c.setup(*this, stores);
    const Command* command = FindCommand(c.command);
    ASSERT_NE(command, nullptr);
    bool networkRan = false;
    RunCommand(*command, device, key, kStamp, [&] {
        networkRan = true;
        return c.network;
    });
    EXPECT_EQ(key.writes, c.writes);
    EXPECT_EQ(networkRan, command->job == Job::Network);

    // Every platform object was given back before the final flag.
    EXPECT_EQ(stores.contacts.open, 0);
    EXPECT_EQ(stores.sim.open, 0);

    const std::u16string_view path =
        command->job == Job::Restore ? base::kRestoreFilePath : base::kBackupFilePath;
    const auto bytes = File(path);
    switch (c.file) {
        case FileAfter::Absent:
            EXPECT_FALSE(bytes.has_value());
            break;
        case FileAfter::Empty:
            ASSERT_TRUE(bytes.has_value());
            EXPECT_TRUE(bytes->empty());
            break;
        case FileAfter::Whole: {
            const auto check = CheckFile(path);
            EXPECT_TRUE(check.whole()) << backupfile::ProblemName(check.problem);
            break;
        }
        case FileAfter::Untouched:
            break;
    }
}

const std::vector<std::uint8_t> kEmptyDeviceFile = {0,   0, 0,   0, 'D', 0, 'E', 0,
                                                    'V', 0, ':', 0, 0,   0, 0,   0};

INSTANTIATE_TEST_SUITE_P(Jobs, StatusOrderTest,
                         ::
                             testing::Values(OrderCase{"BackupDevice", u"BackupDevice",
                                                       [](JobTest& job, FakeStores&) {
                                                           job.AddContacts(3);
                                                       },
                                                       Seq({Start("BackupFlag"),
                                                            Begin("BackupFlag", 3), CurItems(1, 3),
                                                            End("BackupFlag",
                                                                base::JobResult::Done)}),
                                                       FileAfter::Whole},
                                             OrderCase{
                                                 "BackupDeviceEmptyStore", u"BackupDevice", nullptr,
                                                 Seq({Start("BackupFlag"), Begin("BackupFlag", 0),
                                                      End("BackupFlag", base::JobResult::Done)}),
                                                 FileAfter::Whole},
                                             OrderCase{
                                                 "BackupDeviceStoreMissing", u"BackupDevice",
                                                 [](JobTest& job, FakeStores& s) {
                                                     OldBackupFile(job);
                                                     s.contacts.available = false;
                                                 },
                                                 Seq({Start("BackupFlag"),
                                                      End("BackupFlag",
                                                          base::JobResult::ContactStoreNotOpened)}),
                                                 FileAfter::Absent},
                                             OrderCase{
                                                 "BackupDeviceCountFails", u"BackupDevice",
                                                 [](JobTest& job, FakeStores& s) {
                                                     OldBackupFile(job);
                                                     s.contacts.countFails = true;
                                                 },
                                                 Seq({Start("BackupFlag"),
                                                      End("BackupFlag",
                                                          base::JobResult::ContactStoreNotOpened)}),
                                                 FileAfter::Absent},
                                             OrderCase{
                                                 "BackupDeviceItem4Of10Missing", u"BackupDevice",
                                                 [](JobTest& job, FakeStores& s) {
                                                     job.AddContacts(10);
                                                     s.contacts.undeliverable = {4};
                                                 },
                                                 Seq({Start("BackupFlag"), Begin("BackupFlag", 10),
                                                      CurItems(1, 9), End("BackupFlag", base::JobResult::Done)}),
                                                 FileAfter::Whole},
                                             OrderCase{"BackupDeviceFileBusy", u"BackupDevice",
                                                       [](JobTest& job, FakeStores&) {
                                                           job.AddContacts(2);
                                                           BusyFile(job, base::kBackupFilePath);
                                                       },
                                                       Seq({Start("BackupFlag"),
                                                            Begin("BackupFlag", 2),
                                                            End("BackupFlag",
                                                                base::JobResult::FileNotOpened)}),
                                                       FileAfter::Absent},
                                             OrderCase{
                                                 "BackupSim", u"BackupSIM",
                                                 [](JobTest&, FakeStores& s) {
                                                     s.sim.Put(1, u"A", u"1");
                                                     s.sim.Put(5, u"B", u"2");
                                                 },
                                                 Seq({Start("BackupFlag"), Begin("BackupFlag", 2),
                                                      CurItems(1, 2),
                                                      End("BackupFlag", base::JobResult::Done)}),
                                                 FileAfter::Whole},
                                             OrderCase{"BackupSimNoCard", u"BackupSIM",
                                                       [](JobTest& job, FakeStores& s) {
                                                           OldBackupFile(job);
                                                           s.sim.available = false;
                                                       },
                                                       Seq({Start("BackupFlag"),
                                                            End("BackupFlag",
                                                                base::JobResult::SimNotOpened)}),
                                                       FileAfter::Empty},
                                             OrderCase{"BackupSimLocked", u"BackupSIM",
                                                       [](JobTest&, FakeStores& s) {
                                                           s.sim.statusFails = true;
                                                       },
                                                       Seq({Start("BackupFlag"),
                                                            End("BackupFlag",
                                                                base::JobResult::SimNotOpened)}),
                                                       FileAfter::Empty},
                                             OrderCase{"BackupSimFileBusy", u"BackupSIM",
                                                       [](JobTest& job, FakeStores&) {
                                                           BusyFile(job, base::kBackupFilePath);
                                                       },
                                                       Seq({Start("BackupFlag"),
                                                            End("BackupFlag",
                                                                base::JobResult::FileNotOpened)}),
                                                       FileAfter::Absent},
                                             OrderCase{
                                                 "BackupSimUsedPlaceUnreadable", u"BackupSIM",
                                                 [](JobTest&, FakeStores& s) {
                                                     s.sim.Put(1, u"A", u"1");
                                                     s.sim.Put(2, u"B", u"2");
                                                     s.sim.Put(3, u"C", u"3");
                                                     s.sim.unreadable = {2};
                                                 },
                                                 Seq({Start("BackupFlag"), Begin("BackupFlag", 3),
                                                      CurItems(1, 2),
                                                      End("BackupFlag", base::JobResult::Done)}),
                                                 FileAfter::Whole},
                                             OrderCase{
                                                 "BackupAll", u"BackupAll",
                                                 [](JobTest& job, FakeStores& s) {
                                                     job.AddContacts(2);
                                                     s.sim.Put(7, u"S", u"9");
                                                 },
                                                 Seq({Start("BackupFlag"), Begin("BackupFlag", 3),
                                                      CurItems(1, 3),
                                                      End("BackupFlag", base::JobResult::Done)}),
                                                 FileAfter::Whole},
                                             OrderCase{
                                                 "BackupAllNeither", u"BackupAll",
                                                 [](JobTest& job, FakeStores& s) {
                                                     OldBackupFile(job);
                                                     s.contacts.available = false;
                                                     s.sim.available = false;
                                                 },
                                                 Seq({Start("BackupFlag"),
                                                      End("BackupFlag",
                                                          base::JobResult::ContactStoreNotOpened)}),
                                                 FileAfter::Absent},
                                             OrderCase{
                                                 "BackupAllFileBusy", u"BackupAll",
                                                 [](JobTest& job, FakeStores&) {
                                                     BusyFile(job, base::kBackupFilePath);
                                                 },
                                                 Seq({Start("BackupFlag"), Begin("BackupFlag", 0),
                                                      End("BackupFlag",
                                                          base::JobResult::FileNotOpened)}),
                                                 FileAfter::Absent},
                                             OrderCase{"RestoreFileMissing", u"Restore", nullptr,
                                                       Seq({Start("RestoreFlag"),
                                                            End("RestoreFlag",
                                                                base::JobResult::FileNotOpened)}),
                                                       FileAfter::Absent},
                                             OrderCase{"RestoreFileBusy", u"Restore",
                                                       [](JobTest& job, FakeStores&) {
                                                           job.PutFile(base::kRestoreFilePath,
                                                                       kEmptyDeviceFile);
                                                           BusyFile(job, base::kRestoreFilePath);
                                                       },
                                                       Seq({Start("RestoreFlag"),
                                                            End("RestoreFlag",
                                                                base::JobResult::FileNotOpened)}),
                                                       FileAfter::Untouched},
                                             OrderCase{
                                                 "RestoreEmptyFile", u"Restore",
                                                 [](JobTest& job, FakeStores&) {
                                                     job.PutFile(base::kRestoreFilePath, {});
                                                 },
                                                 Seq({Start("RestoreFlag"), Begin("RestoreFlag", 0),
                                                      End("RestoreFlag", base::JobResult::Done)}),
                                                 FileAfter::Untouched},
                                             OrderCase{
                                                 "RestoreStoreNotOpened", u"Restore",
                                                 [](JobTest& job, FakeStores& s) {
                                                     job.PutFile(base::kRestoreFilePath,
                                                                 kEmptyDeviceFile);
                                                     s.contacts.available = false;
                                                 },
                                                 Seq({Start("RestoreFlag"), Begin("RestoreFlag", 0),
                                                      End("RestoreFlag",
                                                          base::JobResult::ContactStoreNotOpened)}),
                                                 FileAfter::Untouched},
                                             OrderCase{
                                                 "RestoreFileUnreadable", u"Restore",
                                                 [](JobTest& job, FakeStores&) {
                                                     job.PutFile(base::kRestoreFilePath,
                                                                 kEmptyDeviceFile);
                                                     job.handheld->faults().Set(
                                                         "fs.readfail:" +
                                                         handheld::ToUtf8(base::kRestoreFilePath));
                                                 },
                                                 Seq({Start("RestoreFlag"), Begin("RestoreFlag", 0),
                                                      End("RestoreFlag",
                                                          base::JobResult::FileNotRead)}),
                                                 FileAfter::Untouched},
                                             OrderCase{
                                                 "NetWorkNotApplied", u"NetWork", nullptr,
                                                 Seq({Start("NetworkFlag"),
                                                      End("NetworkFlag",
                                                          base::JobResult::PackageNotApplied)}),
                                                 FileAfter::Untouched,
                                                 base::JobResult::PackageNotApplied},
                                             OrderCase{
                                                 "NetWork", u"NetWork", nullptr,
                                                 Seq({Start("NetworkFlag"),
                                                      End("NetworkFlag", base::JobResult::Done)}),
                                                 FileAfter::Untouched}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(JobTest, BusyFileGetsElevenAttemptsAndTenPauses) {
    PutFile(base::kRestoreFilePath, {0, 0, 0, 0});
    handheld->faults().Set("fs.busy:" + handheld::ToUtf8(base::kRestoreFilePath));
    std::uint32_t odd = 7;
    RestoreFromFile(device, key, odd);
    EXPECT_EQ(pauses, std::vector<std::uint32_t>(10, 100));
    EXPECT_EQ(odd, 0u);
    EXPECT_TRUE(key.writes.empty());
}

TEST_F(JobTest, FileFreedDuringRetriesIsUsed) {
    // Busy for the first 300 ms only: the job waits it out.
    PutFile(base::kRestoreFilePath, {0, 0, 0, 0});
    handheld->faults().Set("fs.busy:" + handheld::ToUtf8(base::kRestoreFilePath), "300");
    device.pause = SleepFor;
    std::uint32_t odd = 0;
    RestoreFromFile(device, key, odd);
    EXPECT_EQ(key.writes, Begin("RestoreFlag", 0));
}

}  // namespace
}  // namespace kelvo::agent::testing
