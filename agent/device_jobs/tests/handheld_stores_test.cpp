// The jobs over the emulated handheld's real contact store, SIM card and
// registry, with the platform's own faults.
#include "kelvo/agent/handheld_stores.h"

#include <csignal>

#include "handheld/pim/demo_contacts.h"
#include "handheld/pim/outlook.h"
#include "handheld/pim/pim_faults.h"
#include "handheld/sim/sim_demo.h"
#include "handheld/sim/sim_faults.h"
#include "job_fixture.h"
#include "kelvo/agent/agent_entry.h"
#include "kelvo/agent/backup_jobs.h"
#include "kelvo/agent/restore_job.h"
#include "store_comparison.h"

namespace kelvo::agent::testing {
namespace {

namespace pim = handheld::pim;
namespace sim = handheld::sim;

class HandheldStoresTest : public ::testing::Test {
public:
    HandheldStoresTest() : stores(*hh), device{hh->fileSystem(), stores, [](std::uint32_t) {}} {
        contacts = pim::ContactStore::Open(pim::ContactStore::FileIn(hh.dir()), true);
        MakeCard(250);
    }
    void MakeCard(std::uint32_t places) {
        card.reset();
        card = sim::SimCard::Create(sim::SimCard::FileIn(hh.dir()), {places, 40, 40},
                                    sim::CardState::kReady);
    }
    void FillSim(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            sim::SimEntry entry{0, u"Name " + handheld::ToUtf16(std::to_string(i)),
                                u"+44" + handheld::ToUtf16(std::to_string(i)), 145, 1};
            ASSERT_EQ(card->Write(entry), sim::WriteResult::kOk);
        }
    }
    std::vector<std::uint8_t> BackupFile() {
        return hh->fileSystem()
            .ReadAll(base::kBackupFilePath)
            .value_or(std::vector<std::uint8_t>{});
    }
    std::uint32_t Value(std::u16string_view name) { return StatusValue(*hh, name); }
    std::uint32_t Run(std::u16string_view command) {
        ThreadMessageLoop idle;
        AgentServices services{*hh, stores, idle};
        services.pause = [](std::uint32_t) {};
        return RunAgent(services, command);
    }

    handheld::testing::TempHandheld hh{"kelvo-agent"};
    HandheldStores stores;
    Device device;
    std::unique_ptr<pim::ContactStore> contacts;
    std::unique_ptr<sim::SimCard> card;
    RecordingStatusKey key;
};

TEST_F(HandheldStoresTest, BackupAllAndRestoreOverTheRealStores) {
    auto demo = pim::DemoContacts();
    ASSERT_TRUE(contacts->Append(demo));
    for (auto entry : sim::DemoSimEntries()) {
        entry.place = 0;
        ASSERT_EQ(card->Write(entry), sim::WriteResult::kOk);
    }
    std::vector<pim::ContactRecord> before;
    contacts->ForEach([&](const pim::ContactRecord& r) { before.push_back(r); });
    const auto simBefore = card->Entries();

    EXPECT_EQ(Run(u"BackupAll"), 0u);
    const auto file = BackupFile();
    ExpectFileMatchesStores(file, contacts.get(), card.get());
    const std::uint32_t total = static_cast<std::uint32_t>(before.size() + simBefore->size());
    EXPECT_EQ(Value(base::kBackupFlag), 2u);
    EXPECT_EQ(Value(base::kTotalItem), total);
    EXPECT_EQ(Value(base::kCurItem), total);
    EXPECT_EQ(pim::LiveObjectCount(), 0u);

    ASSERT_EQ(hh->fileSystem().WriteAll(base::kRestoreFilePath, file), handheld::ERROR_SUCCESS);
    ASSERT_TRUE(contacts->Clear());
    ASSERT_TRUE(card->Clear());
    EXPECT_EQ(Run(u"Restore"), 0u);
    ExpectSameContacts(before, *contacts);
    EXPECT_EQ(card->Entries(), simBefore);
    EXPECT_EQ(Value(base::kRestoreFlag), 2u);
    EXPECT_EQ(Value(base::kOddCount), 0u);
    EXPECT_EQ(Value(base::kCurItem), total);
    EXPECT_EQ(pim::LiveObjectCount(), 0u);
}

TEST_F(HandheldStoresTest, UndeliverableItemAndUnreadablePlaceKeepTheFileWhole) {
    auto generated = pim::GeneratedContacts(10);
    ASSERT_TRUE(contacts->Append(generated));
    FillSim(3);
    hh->faults().Set(pim::faults::Item(4));
    hh->faults().Set(sim::faults::Read(2));
    BackupAllContacts(device, key);
    const auto bytes = BackupFile();
    backupfile::MemorySource source(bytes);
    const auto check = backupfile::CheckBackupFile(source);
    EXPECT_TRUE(check.whole()) << backupfile::ProblemName(check.problem);
    EXPECT_EQ(check.deviceCount, 9u);
    EXPECT_EQ(check.simCount, 2u);
    EXPECT_EQ(check.total, 11u);
    EXPECT_EQ(key.writes.back(), "CurItem=11");
}

struct LargeValueCase {
    const char* name;
    std::uint32_t id;
    pim::PropertyData value;
};

void PrintTo(const LargeValueCase& c, std::ostream* os) { *os << c.name; }

class LargeValueTest : public HandheldStoresTest,
                       public ::testing::WithParamInterface<LargeValueCase> {};

// A value as large as the contact store keeps is backed up whole, so the
// restore must give it back whole too.
TEST_P(LargeValueTest, ComesBackWholeFromBackupAndRestore) {
    const LargeValueCase& c = GetParam();
    std::vector<pim::ContactRecord> before(1);
    before[0].text(2) = u"Large";
    before[0].properties[c.id] = c.value;
    ASSERT_TRUE(contacts->Append(before));

    EXPECT_EQ(Run(u"BackupDevice"), 0u);
    ASSERT_EQ(hh->fileSystem().WriteAll(base::kRestoreFilePath, BackupFile()),
              handheld::ERROR_SUCCESS);
    ASSERT_TRUE(contacts->Clear());
    EXPECT_EQ(Run(u"Restore"), 0u);
    const auto after = contacts->LoadAt(1);
    ASSERT_TRUE(after.has_value());
    const auto found = after->properties.find(c.id);
    ASSERT_NE(found, after->properties.end());
    if (const auto* text = std::get_if<std::u16string>(&c.value)) {
        const auto* restored = std::get_if<std::u16string>(&found->second);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->size(), text->size());
        EXPECT_TRUE(*restored == *text);
    } else {
        const auto& bytes = std::get<std::vector<std::uint8_t>>(c.value);
        const auto* restored = std::get_if<std::vector<std::uint8_t>>(&found->second);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->size(), bytes.size());
        EXPECT_TRUE(*restored == bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    StoreLimits, LargeValueTest,
    ::testing::Values(
        // The longest text set-properties accepts: 65535 code units.
        LargeValueCase{"LongestText", 0x00A8001F, std::u16string(0xFFFF, u'x')},
        LargeValueCase{"TextOf40000Units", 0x101F001F, std::u16string(40000, u'y')},
        LargeValueCase{"StreamOf20MiB", 0x00FF0064, std::vector<std::uint8_t>(20u << 20, 0x5A)}),
    [](const auto& p) { return std::string(p.param.name); });

struct StoreFaultCase {
    const char* name;
    std::u16string_view command;
    std::string fault;
    bool fileLeft;
};

void PrintTo(const StoreFaultCase& c, std::ostream* os) { *os << c.name; }

class StoreFaultTest : public HandheldStoresTest,
                       public ::testing::WithParamInterface<StoreFaultCase> {};

TEST_P(StoreFaultTest, StoreThatCannotOpenEndsWithTheFinalFlagOnly) {
    auto generated = pim::GeneratedContacts(3);
    ASSERT_TRUE(contacts->Append(generated));
    FillSim(2);
    ASSERT_EQ(hh->fileSystem().WriteAll(base::kBackupFilePath, std::vector<std::uint8_t>{1, 2}),
              handheld::ERROR_SUCCESS);
    hh->faults().Set(GetParam().fault);
    {
        handheld::RegKey status;
        ASSERT_EQ(
            hh->registry().CreateKey(handheld::HKEY_LOCAL_MACHINE, base::kStatusKeyPath, status),
            handheld::ERROR_SUCCESS);
        status.SetDword(base::kTotalItem, 0);
        status.SetDword(base::kCurItem, 0);
    }
    Run(GetParam().command);
    EXPECT_EQ(Value(base::kBackupFlag), 2u);
    EXPECT_EQ(Value(base::kTotalItem), 0u);
    EXPECT_EQ(Value(base::kCurItem), 0u);
    const auto file = hh->fileSystem().ReadAll(base::kBackupFilePath);
    EXPECT_EQ(file.has_value(), GetParam().fileLeft);
    if (file) {
        EXPECT_TRUE(file->empty());
    }
    EXPECT_EQ(pim::LiveObjectCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StoreFaultTest,
    ::testing::Values(
        StoreFaultCase{"Create", u"BackupDevice", std::string(pim::faults::kCreate), false},
        StoreFaultCase{"Logon", u"BackupDevice", std::string(pim::faults::kLogon), false},
        StoreFaultCase{"Folder", u"BackupDevice", std::string(pim::faults::kFolder), false},
        StoreFaultCase{"Items", u"BackupDevice", std::string(pim::faults::kItems), false},
        StoreFaultCase{"Count", u"BackupDevice", std::string(pim::faults::kCount), false},
        StoreFaultCase{"SimInit", u"BackupSIM", std::string(sim::faults::kInitialize), true},
        StoreFaultCase{"SimStatus", u"BackupSIM", std::string(sim::faults::kStatus), true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HandheldStoresTest, SimSmallerThanTheFilesSimSectionCountsTheRest) {
    FillSim(8);
    Run(u"BackupSIM");
    ASSERT_EQ(hh->fileSystem().WriteAll(base::kRestoreFilePath, BackupFile()),
              handheld::ERROR_SUCCESS);
    MakeCard(5);
    Run(u"Restore");
    EXPECT_EQ(Value(base::kOddCount), 3u);
    EXPECT_EQ(Value(base::kTotalItem), 8u);
    EXPECT_EQ(Value(base::kCurItem), 5u);
    EXPECT_EQ(card->UsedCount(), 5u);
    EXPECT_EQ(card->Entries()->back().text, u"Name 4");
}

TEST_F(HandheldStoresTest, IdleModeLeavesTheStatusKeyAsItWas) {
    {
        handheld::RegKey status;
        ASSERT_EQ(
            hh->registry().CreateKey(handheld::HKEY_LOCAL_MACHINE, base::kStatusKeyPath, status),
            handheld::ERROR_SUCCESS);
        status.SetDword(base::kBackupFlag, 5);
    }
    for (const std::u16string_view line : {u"", u"backupall", u"Backup"}) {
        ThreadMessageLoop idle;
        idle.PostQuit(7);
        AgentServices services{*hh, stores, idle};
        EXPECT_EQ(RunAgent(services, line), 7u);
    }
    handheld::RegKey status;
    ASSERT_EQ(hh->registry().OpenKey(handheld::HKEY_LOCAL_MACHINE, base::kStatusKeyPath, status),
              handheld::ERROR_SUCCESS);
    std::uint32_t values = 0;
    status.CountValues(values);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(Value(base::kBackupFlag), 5u);
}

// Device processes that stand in for earlier agents: any program of this
// machine will do, named as the agent.
class StaleAgentTest : public HandheldStoresTest {
public:
    std::optional<handheld::ProcessHandle> StartSleeper(std::u16string_view folder,
                                                        std::u16string_view name,
                                                        std::u16string_view commandLine = u"30") {
        const bool job = commandLine != u"30";
        hh->fileSystem().CreateDirectory(folder);
        const std::u16string path = std::u16string(folder) + u"\\" + std::u16string(name);
        const auto host =
            hh->fileSystem().root() / handheld::ToUtf8(folder.substr(1)) / handheld::ToUtf8(name);
        std::filesystem::copy_file(job ? STANDIN_AGENT_PATH : "/bin/sleep", host,
                                   std::filesystem::copy_options::overwrite_existing);
        return hh->processes().Start(path, commandLine);
    }
};

TEST_F(StaleAgentTest, SecondStartEndsTheFirstAgentOnly) {
    auto other = StartSleeper(u"\\Temp", u"tolvane.exe");  // not the agent's exact name
    auto stale = StartSleeper(u"\\Windows", base::kAgentImageName);
    ASSERT_TRUE(other && stale);
    {
        auto held = hh->mutexes().Create(kAgentMutexName);  // the first agent's handle
        ASSERT_TRUE(held.has_value());
        EXPECT_EQ(Run(u"BackupAll"), 0u);
    }
    EXPECT_EQ(stale->Wait(10000), handheld::WAIT_OBJECT_0);
    EXPECT_EQ(stale->ExitCode(), 0u);
    EXPECT_EQ(other->ExitCode(), handheld::STILL_ACTIVE);
    EXPECT_EQ(Value(base::kBackupFlag), 2u);  // the second start did its own job
    other->Terminate(1);
    other->Wait(10000);
}

TEST_F(StaleAgentTest, NoOlderAgentWhenTheMutexIsFree) {
    auto running = StartSleeper(u"\\Windows", base::kAgentImageName);
    ASSERT_TRUE(running);
    Run(u"BackupAll");
    EXPECT_EQ(running->ExitCode(), handheld::STILL_ACTIVE);
    running->Terminate(1);
    running->Wait(10000);
}

// The first agent's job runs (it holds the job mutex): a second start
// refuses its command, touches neither the job nor the stores, and says so.
TEST_F(StaleAgentTest, ACommandWhileAnotherJobRunsIsRefused) {
    auto running = StartSleeper(u"\\Windows", base::kAgentImageName, u"Restore");
    ASSERT_TRUE(running);
    auto demo = pim::DemoContacts();
    ASSERT_TRUE(contacts->Append(demo));
    const std::optional<std::uint32_t> before = contacts->Count();
    {
        auto agent = hh->mutexes().Create(kAgentMutexName);
        auto job = hh->mutexes().Create(kJobMutexName);
        ASSERT_TRUE(agent && job);
        int pauses = 0;
        ThreadMessageLoop idle;
        AgentServices services{*hh, stores, idle};
        services.pause = [&](std::uint32_t ms) {
            EXPECT_EQ(ms, kJobMutexPauseMs);
            ++pauses;
        };
        for (const std::u16string_view line : {u"BackupAll", u"Restore", u"NetWork"}) {
            pauses = 0;
            EXPECT_EQ(RunAgent(services, line), 0u);
            EXPECT_EQ(pauses, kJobMutexTries - 1);
        }
    }
    EXPECT_EQ(running->ExitCode(), handheld::STILL_ACTIVE);
    EXPECT_EQ(Value(base::kRefusedProcess), handheld::Processes::CurrentProcessId());
    for (const std::u16string_view name :
         {base::kBackupFlag, base::kRestoreFlag, base::kNetworkFlag, base::kAgentProcess})
        EXPECT_EQ(Value(name), 0xDEADu) << handheld::ToUtf8(name);
    EXPECT_TRUE(BackupFile().empty());
    EXPECT_EQ(contacts->Count(), before);

    // Once the job has ended the next command runs, and no job agent is
    // ever taken for a stale one.
    EXPECT_EQ(Run(u"BackupAll"), 0u);
    EXPECT_EQ(Value(base::kBackupFlag), 2u);
    EXPECT_EQ(Value(base::kJobResult), 0u);
    EXPECT_EQ(running->ExitCode(), handheld::STILL_ACTIVE);
    running->Terminate(1);
    running->Wait(10000);
}

}  // namespace
}  // namespace kelvo::agent::testing
