// The order of the status key writes is the protocol with the desktop
// program: every job and every failure path, write for write.
#include <functional>

#include "job_fixture.h"
#include "kelvo/agent/agent_entry.h"
#include "kelvo/agent/command_table.h"
#include "kelvo/agent/restore_job.h"

namespace kelvo::agent::testing {
namespace {

// What the case expects of the job's file afterwards. Empty means present with zero bytes, Whole
// means that CheckFile finds no problem, and Untouched makes no check, for cases where the file is
// the input or plays no part.
enum class FileAfter { Absent, Empty, Whole, Untouched };

struct OrderCase {
    const char* name;
    std::u16string_view command;
    std::function<void(JobTest&, FakeStores&)> setup;
    std::vector<std::string> writes;
    FileAfter file;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages. It
// has to stay in the namespace of OrderCase, or the parameter is printed as raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class StatusOrderTest : public JobTest, public ::testing::WithParamInterface<OrderCase> {};

void OldBackupFile(JobTest& job) { job.PutFile(kBackupFilePath, {1, 2, 3}); }

// Without a duration the fault does not clear by itself, so the file stays busy through all of the
// job's retries. The fault name is built from the UTF-8 form of the path.
void BusyFile(JobTest& job, std::u16string_view path) {
    job.handheld->faults().Set("fs.busy:" + handheld::ToUtf8(path));
}

TEST_P(StatusOrderTest, WritesInProtocolOrder) {
    const OrderCase& c = GetParam();
    if (c.setup) c.setup(*this, stores);
    const Command* command = FindCommand(c.command);
    ASSERT_NE(command, nullptr);
    bool networkRan = false;
    RunCommand(*command, device, key, [&] { networkRan = true; });
    EXPECT_EQ(key.writes, c.writes);
    EXPECT_EQ(networkRan, command->job == Job::Network);

    // Every platform object was given back before the final flag.
    EXPECT_EQ(stores.contacts.open, 0);
    EXPECT_EQ(stores.sim.open, 0);

    const std::u16string_view path =
        command->job == Job::Restore ? kRestoreFilePath : kBackupFilePath;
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

// The smallest file with a device section, 16 bytes: a 4-byte total of 0, "DEV:" as 8 bytes of
// little-endian UTF-16, and a 4-byte count of 0. It makes the restore open the contact store
// without having any contact to add.
const std::vector<std::uint8_t> kEmptyDeviceFile = {0,   0, 0,   0, 'D', 0, 'E', 0,
                                                    'V', 0, ':', 0, 0,   0, 0,   0};

INSTANTIATE_TEST_SUITE_P(Jobs, StatusOrderTest,
                         ::testing::Values(
                             OrderCase{"BackupDevice", u"BackupDevice",
                                       [](JobTest& job, FakeStores&) { job.AddContacts(3); },
                                       Seq({{"BackupFlag=0"},
                                            Begin("BackupFlag", 3),
                                            CurItems(1, 3),
                                            {"BackupFlag=2"}}),
                                       FileAfter::Whole},
                             OrderCase{
                                 "BackupDeviceEmptyStore", u"BackupDevice", nullptr,
                                 Seq({{"BackupFlag=0"}, Begin("BackupFlag", 0), {"BackupFlag=2"}}),
                                 FileAfter::Whole},
                             OrderCase{"BackupDeviceStoreMissing",
                                       u"BackupDevice",
                                       [](JobTest& job, FakeStores& s) {
                                           OldBackupFile(job);
                                           s.contacts.available = false;
                                       },
                                       {"BackupFlag=0", "BackupFlag=2"},
                                       FileAfter::Absent},
                             OrderCase{"BackupDeviceCountFails",
                                       u"BackupDevice",
                                       [](JobTest& job, FakeStores& s) {
                                           OldBackupFile(job);
                                           s.contacts.countFails = true;
                                       },
                                       {"BackupFlag=0", "BackupFlag=2"},
                                       FileAfter::Absent},
                             OrderCase{"BackupDeviceItem4Of10Missing", u"BackupDevice",
                                       [](JobTest& job, FakeStores& s) {
                                           job.AddContacts(10);
                                           s.contacts.undeliverable = {4};
                                       },
                                       Seq({{"BackupFlag=0"},
                                            Begin("BackupFlag", 10),
                                            CurItems(1, 9),
                                            {"BackupFlag=2"}}),
                                       FileAfter::Whole},
                             OrderCase{
                                 "BackupDeviceFileBusy", u"BackupDevice",
                                 [](JobTest& job, FakeStores&) {
                                     job.AddContacts(2);
                                     BusyFile(job, kBackupFilePath);
                                 },
                                 Seq({{"BackupFlag=0"}, Begin("BackupFlag", 2), {"BackupFlag=2"}}),
                                 FileAfter::Absent},
                             OrderCase{"BackupSim", u"BackupSIM",
                                       [](JobTest&, FakeStores& s) {
                                           s.sim.Put(1, u"A", u"1");
                                           s.sim.Put(5, u"B", u"2");
                                       },
                                       Seq({{"BackupFlag=0"},
                                            Begin("BackupFlag", 2),
                                            CurItems(1, 2),
                                            {"BackupFlag=2"}}),
                                       FileAfter::Whole},
                             OrderCase{"BackupSimNoCard",
                                       u"BackupSIM",
                                       [](JobTest& job, FakeStores& s) {
                                           OldBackupFile(job);
                                           s.sim.available = false;
                                       },
                                       {"BackupFlag=0", "BackupFlag=2"},
                                       FileAfter::Empty},
                             OrderCase{"BackupSimLocked",
                                       u"BackupSIM",
                                       [](JobTest&, FakeStores& s) { s.sim.statusFails = true; },
                                       {"BackupFlag=0", "BackupFlag=2"},
                                       FileAfter::Empty},
                             OrderCase{
                                 "BackupSimFileBusy",
                                 u"BackupSIM",
                                 [](JobTest& job, FakeStores&) { BusyFile(job, kBackupFilePath); },
                                 {"BackupFlag=0", "BackupFlag=2"},
                                 FileAfter::Absent},
                             OrderCase{"BackupSimUsedPlaceUnreadable", u"BackupSIM",
                                       [](JobTest&, FakeStores& s) {
                                           s.sim.Put(1, u"A", u"1");
                                           s.sim.Put(2, u"B", u"2");
                                           s.sim.Put(3, u"C", u"3");
                                           s.sim.unreadable = {2};
                                       },
                                       Seq({{"BackupFlag=0"},
                                            Begin("BackupFlag", 3),
                                            CurItems(1, 2),
                                            {"BackupFlag=2"}}),
                                       FileAfter::Whole},
                             OrderCase{"BackupAll", u"BackupAll",
                                       [](JobTest& job, FakeStores& s) {
                                           job.AddContacts(2);
                                           s.sim.Put(7, u"S", u"9");
                                       },
                                       Seq({{"BackupFlag=0"},
                                            Begin("BackupFlag", 3),
                                            CurItems(1, 3),
                                            {"BackupFlag=2"}}),
                                       FileAfter::Whole},
                             OrderCase{"BackupAllNeither",
                                       u"BackupAll",
                                       [](JobTest& job, FakeStores& s) {
                                           OldBackupFile(job);
                                           s.contacts.available = false;
                                           s.sim.available = false;
                                       },
                                       {"BackupFlag=0", "BackupFlag=2"},
                                       FileAfter::Absent},
                             OrderCase{
                                 "BackupAllFileBusy", u"BackupAll",
                                 [](JobTest& job, FakeStores&) { BusyFile(job, kBackupFilePath); },
                                 Seq({{"BackupFlag=0"}, Begin("BackupFlag", 0), {"BackupFlag=2"}}),
                                 FileAfter::Absent},
                             OrderCase{"RestoreFileMissing",
                                       u"Restore",
                                       nullptr,
                                       {"RestoreFlag=0", "OddCount=0", "RestoreFlag=2"},
                                       FileAfter::Absent},
                             OrderCase{"RestoreFileBusy",
                                       u"Restore",
                                       [](JobTest& job, FakeStores&) {
                                           job.PutFile(kRestoreFilePath, kEmptyDeviceFile);
                                           BusyFile(job, kRestoreFilePath);
                                       },
                                       {"RestoreFlag=0", "OddCount=0", "RestoreFlag=2"},
                                       FileAfter::Untouched},
                             OrderCase{"RestoreEmptyFile", u"Restore",
                                       [](JobTest& job, FakeStores&) {
                                           job.PutFile(kRestoreFilePath, {});
                                       },
                                       Seq({{"RestoreFlag=0"},
                                            Begin("RestoreFlag", 0),
                                            {"OddCount=0", "RestoreFlag=2"}}),
                                       FileAfter::Untouched},
                             OrderCase{"NetWork",
                                       u"NetWork",
                                       nullptr,
                                       {"NetworkFlag=0", "NetworkFlag=1"},
                                       FileAfter::Untouched}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(JobTest, BusyFileGetsElevenAttemptsAndTenPauses) {
    PutFile(kRestoreFilePath, {0, 0, 0, 0});
    handheld->faults().Set("fs.busy:" + handheld::ToUtf8(kRestoreFilePath));
    std::uint32_t odd = 7;
    RestoreFromFile(device, key, odd);
    EXPECT_EQ(pauses, std::vector<std::uint32_t>(10, 100));
    EXPECT_EQ(odd, 0u);
    EXPECT_TRUE(key.writes.empty());
}

TEST_F(JobTest, FileFreedDuringRetriesIsUsed) {
    // Busy for the first 300 ms only: the job waits it out.
    PutFile(kRestoreFilePath, {0, 0, 0, 0});
    handheld->faults().Set("fs.busy:" + handheld::ToUtf8(kRestoreFilePath), "300");
    device.pause = SleepFor;
    std::uint32_t odd = 0;
    RestoreFromFile(device, key, odd);
    EXPECT_EQ(key.writes, Begin("RestoreFlag", 0));
}

}  // namespace
}  // namespace kelvo::agent::testing
