// The backup files the agent writes are a stored format: a fixed handheld
// must give the very bytes it gave when the figures below were taken from
// its files, however the stores and the status key are reached. A restore of
// such a file and a second backup must give them again. The files are kept
// as their size and 64-bit FNV-1a digest (each is over half a megabyte).
#include <gtest/gtest.h>

#include <fstream>

#include "handheld/pim/contact_store.h"
#include "handheld/pim/demo_contacts.h"
#include "handheld/pim/pim_faults.h"
#include "handheld/sim/sim_card.h"
#include "handheld/sim/sim_demo.h"
#include "handheld/sim/sim_faults.h"
#include "job_fixture.h"
#include "kelvo/agent/backup_jobs.h"
#include "kelvo/agent/handheld_stores.h"
#include "kelvo/agent/restore_job.h"

namespace kelvo::agent::testing {
namespace {

namespace pim = handheld::pim;
namespace sim = handheld::sim;

struct StoredFile {
    const char* name;
    std::size_t size;
    std::uint64_t digest;
};

constexpr StoredFile kBackupAll{"backup_all.cvs", 546438, 0x7205ca27632ca5c5};
constexpr StoredFile kBackupDevice{"backup_device.cvs", 544240, 0x44138502c1e06278};
constexpr StoredFile kBackupSim{"backup_sim.cvs", 2202, 0x69d07c782ff338f8};
constexpr StoredFile kBackupAllGaps{"backup_all_gaps.cvs", 545516, 0x1351dd44b54d3b67};
constexpr StoredFile kBackupAllRestored{"backup_all_restored.cvs", 546438, 0xaf104ef7a74e39ff};
// A load test's handheld: 10,000 generated contacts and a full card of 250.
constexpr StoredFile kBackupLarge{"backup_large.cvs", 5878320, 0x647d41d7e4243c5e};
constexpr StoredFile kBackupLargeRestored{"backup_large_restored.cvs", 5878320, 0x5e42f140e772f384};

std::uint64_t Fnv1a64(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
    return hash;
}

// The demonstration contacts and SIM entries (at their places, gaps and all)
// and enough generated contacts that a walk is longer than any batch.
class BackupBytesTest : public ::testing::Test {
public:
    BackupBytesTest() : stores(*hh), device{hh->fileSystem(), stores, [](std::uint32_t) {}} {}

    void FillDemo() {
        auto contacts = pim::ContactStore::Open(pim::ContactStore::FileIn(hh.dir()), true);
        auto demo = pim::DemoContacts();
        auto generated = pim::GeneratedContacts(700);
        EXPECT_TRUE(contacts->Append(demo));
        EXPECT_TRUE(contacts->Append(generated));
        auto card = sim::SimCard::Create(sim::SimCard::FileIn(hh.dir()), {250, 24, 40},
                                         sim::CardState::kReady);
        for (auto entry : sim::DemoSimEntries())
            EXPECT_EQ(card->Write(entry), sim::WriteResult::kOk);
    }

    void FillLarge() {
        auto contacts = pim::ContactStore::Open(pim::ContactStore::FileIn(hh.dir()), true);
        auto generated = pim::GeneratedContacts(10000);
        EXPECT_TRUE(contacts->Append(generated));
        const sim::CardConfig config{250, 24, 40};
        auto card =
            sim::SimCard::Create(sim::SimCard::FileIn(hh.dir()), config, sim::CardState::kReady);
        for (auto entry : sim::GeneratedSimEntries(250, config))
            EXPECT_EQ(card->Write(entry), sim::WriteResult::kOk);
    }

    // The backup restored, then backed up again.
    void RestoreTheBackup() {
        const auto file = hh->fileSystem().ReadAll(base::kBackupFilePath);
        ASSERT_TRUE(file.has_value());
        ASSERT_EQ(hh->fileSystem().WriteAll(base::kRestoreFilePath, *file),
                  handheld::ERROR_SUCCESS);
        std::uint32_t odd = 0;
        RestoreFromFile(device, key, odd);
        EXPECT_EQ(device.result, base::JobResult::Done);
        BackupAllContacts(device, key);
    }

    // A differing file is left in the working folder for a look.
    void ExpectBackupIs(const StoredFile& stored) {
        const auto written = hh->fileSystem().ReadAll(base::kBackupFilePath);
        ASSERT_TRUE(written.has_value());
        if (written->size() == stored.size && Fnv1a64(*written) == stored.digest) return;
        const auto actual = std::filesystem::current_path() / stored.name;
        std::ofstream(actual, std::ios::binary)
            .write(reinterpret_cast<const char*>(written->data()),
                   static_cast<std::streamsize>(written->size()));
        ADD_FAILURE() << stored.name << " is not the stored file (" << written->size()
                      << " bytes); written to " << actual;
    }

    handheld::testing::TempHandheld hh{"kelvo-agent"};
    HandheldStores stores;
    Device device;
    RecordingStatusKey key;
};

TEST_F(BackupBytesTest, EachBackupGivesTheStoredFile) {
    FillDemo();
    BackupAllContacts(device, key);
    ExpectBackupIs(kBackupAll);
    BackupDeviceContacts(device, key, true);
    ExpectBackupIs(kBackupDevice);
    BackupSimContacts(device, key, true);
    ExpectBackupIs(kBackupSim);
}

TEST_F(BackupBytesTest, ItemsThatCannotBeReadLeaveTheStoredFile) {
    FillDemo();
    hh->faults().Set(pim::faults::Item(4));
    hh->faults().Set(pim::faults::Item(300));
    hh->faults().Set(sim::faults::Read(2));
    BackupAllContacts(device, key);
    ExpectBackupIs(kBackupAllGaps);
}

TEST_F(BackupBytesTest, RestoredStoresBackUpToTheSameFile) {
    FillDemo();
    BackupAllContacts(device, key);
    RestoreTheBackup();
    ExpectBackupIs(kBackupAllRestored);
}

TEST_F(BackupBytesTest, ALoadTestHandheldBacksUpAndRestoresToTheStoredFiles) {
    FillLarge();
    BackupAllContacts(device, key);
    ExpectBackupIs(kBackupLarge);
    RestoreTheBackup();
    ExpectBackupIs(kBackupLargeRestored);
}

}  // namespace
}  // namespace kelvo::agent::testing
