// The built agent on an emulated handheld, started the way the desktop
// program has it started: `handheld run DIR '\Windows\Tolvane.exe' WORD`.
#include <gtest/gtest.h>
#include <kelvo/testing/program_run.h>
#include <kelvo/testing/temp_folder.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "handheld/pim/contact_store.h"
#include "handheld/pim/pim_faults.h"
#include "handheld/sim/sim_card.h"
#include "job_fixture.h"
#include "store_comparison.h"

namespace kelvo::agent::testing {
namespace {

// The exit code alone; what the program writes stays in the test's log.
int ExitCodeOf(const std::vector<std::string>& args) {
    const kelvo::testing::ProgramRun run = kelvo::testing::RunProgram(args);
    std::fputs(run.out.c_str(), stdout);
    std::fputs(run.err.c_str(), stderr);
    return run.exitCode;
}

class TolvaneTest : public ::testing::Test {
public:
    void NewHandheld(std::vector<std::string> options) {
        options.insert(options.begin(), {KELVO_HANDHELD_CLI, "new", dir.string()});
        ASSERT_EQ(ExitCodeOf(options), 0);
        std::filesystem::copy_file(KELVO_TOLVANE, dir / "fs" / "Windows" / "Tolvane.exe");
        hh = handheld::Handheld::Open(dir);
        ASSERT_TRUE(hh);
    }
    int RunAgent(const std::string& word) {
        return ExitCodeOf(
            {KELVO_HANDHELD_CLI, "run", dir.string(), "\\Windows\\Tolvane.exe", word});
    }
    std::uint32_t Value(std::u16string_view name) { return StatusValue(*hh, name); }

    const kelvo::testing::TempFolder folder{"kelvo-tolvane"};
    const std::filesystem::path dir = folder / "handheld";
    std::unique_ptr<handheld::Handheld> hh;
};

TEST_F(TolvaneTest, BackupAllThenRestoreOnADemoHandheld) {
    NewHandheld({"--demo"});
    auto contacts =
        handheld::pim::ContactStore::Open(handheld::pim::ContactStore::FileIn(dir), false);
    auto card = handheld::sim::SimCard::Open(handheld::sim::SimCard::FileIn(dir));
    ASSERT_TRUE(contacts && card);
    std::vector<handheld::pim::ContactRecord> before;
    // Copied out now because the store itself is emptied before the restore.
    contacts->ForEach([&](const handheld::pim::ContactRecord& r) { before.push_back(r); });
    const auto simBefore = card->Entries();
    // With nothing in either store the comparisons below would hold without the agent having done
    // anything.
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(simBefore->empty());

    ASSERT_EQ(RunAgent("BackupAll"), 0);
    const auto file = hh->fileSystem().ReadAll(base::kBackupFilePath);
    ASSERT_TRUE(file.has_value());
    ExpectFileMatchesStores(*file, contacts.get(), card.get());
    // BackupAll counts both stores in one number: 5 contacts and 3 SIM entries would have to give
    // 8 in TotalItem, and CurItem must have reached the same 8 by the end.
    const auto total = static_cast<std::uint32_t>(before.size() + simBefore->size());
    EXPECT_EQ(Value(base::kBackupFlag), 2u);
    EXPECT_EQ(Value(base::kTotalItem), total);
    EXPECT_EQ(Value(base::kCurItem), total);

    ASSERT_EQ(hh->fileSystem().WriteAll(base::kRestoreFilePath, *file), handheld::ERROR_SUCCESS);
    // Both stores are emptied so that whatever is found after the restore can only have come from
    // the file.
    ASSERT_TRUE(contacts->Clear());
    ASSERT_TRUE(card->Clear());
    ASSERT_EQ(RunAgent("Restore"), 0);
    ExpectSameContacts(before, *contacts);
    // A card that cannot be read counts as an empty list, which fails against simBefore, known not
    // to be empty.
    EXPECT_EQ(WithoutPlaces(card->Entries().value_or(std::vector<handheld::sim::SimEntry>{})),
              WithoutPlaces(*simBefore));
    EXPECT_EQ(Value(base::kRestoreFlag), 2u);
    EXPECT_EQ(Value(base::kOddCount), 0u);
}

TEST_F(TolvaneTest, RestoreOntoASmallerSimLeavesTheOddCount) {
    NewHandheld({"--contacts", "3", "--sim-entries", "12"});
    ASSERT_EQ(RunAgent("BackupSIM"), 0);
    ASSERT_EQ(hh->fileSystem().WriteAll(base::kRestoreFilePath,
                                        *hh->fileSystem().ReadAll(base::kBackupFilePath)),
              handheld::ERROR_SUCCESS);
    // The new card takes the old one's path after the backup, so the file holds 12 entries while
    // the card the restore finds has room for 4.
    ASSERT_TRUE(handheld::sim::SimCard::Create(handheld::sim::SimCard::FileIn(dir), {4, 24, 40},
                                               handheld::sim::CardState::kReady));
    ASSERT_EQ(RunAgent("Restore"), 0);
    // 12 entries in the file less the 4 that fit leave 8. The job still ends with the finished
    // flag.
    EXPECT_EQ(Value(base::kOddCount), 8u);
    EXPECT_EQ(Value(base::kRestoreFlag), 2u);
    EXPECT_EQ(handheld::sim::SimCard::Open(handheld::sim::SimCard::FileIn(dir))->UsedCount(), 4u);
}

TEST_F(TolvaneTest, StoreThatCannotOpenGoesStraightToTheFinalFlag) {
    NewHandheld({"--contacts", "5"});
    // A one-byte file left from before: the last check wants it gone, so that a failed backup
    // leaves nothing that could be taken for its result.
    ASSERT_EQ(hh->fileSystem().WriteAll(base::kBackupFilePath, std::vector<std::uint8_t>{1}),
              handheld::ERROR_SUCCESS);
    hh->faults().Set(handheld::pim::faults::kCreate);
    // The exit code is 0 although the store did not open, so it does not tell a failed job from a
    // good one.
    ASSERT_EQ(RunAgent("BackupDevice"), 0);
    EXPECT_EQ(Value(base::kBackupFlag), 2u);
    EXPECT_EQ(Value(base::kTotalItem), 0xDEADu);  // never written
    EXPECT_FALSE(hh->fileSystem().ReadAll(base::kBackupFilePath).has_value());
}

// A restore killed half-way leaves the contact store as a prefix of its
// work: the old contacts (removed from the last), or the file's first
// contacts, each whole, and nothing half-written.
TEST_F(TolvaneTest, AKilledRestoreLeavesAPrefixOfItsWork) {
    namespace pim = handheld::pim;
    // Enough contacts that the restore is still at work when the loop below sees its count pass
    // 700.
    NewHandheld({"--contacts", "10000"});
    auto contacts = pim::ContactStore::Open(pim::ContactStore::FileIn(dir), false);
    ASSERT_TRUE(contacts);
    // Kept in the store's order, since contacts are later compared by position.
    std::vector<pim::ContactRecord> inFile;
    contacts->ForEach([&](const pim::ContactRecord& r) { inFile.push_back(r); });
    ASSERT_EQ(RunAgent("BackupDevice"), 0);
    ASSERT_EQ(hh->fileSystem().WriteAll(base::kRestoreFilePath,
                                        *hh->fileSystem().ReadAll(base::kBackupFilePath)),
              handheld::ERROR_SUCCESS);
    ASSERT_TRUE(contacts->Clear());
    std::vector<pim::ContactRecord> old;
    for (int i = 0; i < 40; ++i) {
        pim::ContactRecord record;
        record.text(pim::kFirstName) = u"Old " + handheld::ToUtf16(std::to_string(i));
        old.push_back(record);
    }
    ASSERT_TRUE(contacts->Append(old));

    // As the desktop program does: the backup's counts are not this run's.
    {
        // A CurItem of 10000 left by the backup could end the wait below as soon as the flag turns
        // 1, before any contact was applied.
        handheld::RegKey status;
        ASSERT_EQ(
            hh->registry().OpenKey(handheld::HKEY_LOCAL_MACHINE, base::kStatusKeyPath, status),
            handheld::ERROR_SUCCESS);
        for (const auto name : {base::kTotalItem, base::kCurItem, base::kRestoreFlag})
            ASSERT_EQ(status.SetDword(name, 0), handheld::ERROR_SUCCESS);
    }
    std::uint32_t rc = 0;
    // Started directly because RunAgent returns only after the program has ended, too late to kill
    // it.
    auto agent = hh->processes().Start(u"\\Windows\\Tolvane.exe", u"Restore", &rc);
    ASSERT_TRUE(agent) << rc;
    // Killed once it has applied a few hundred contacts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // 700 lies well past the 40 old contacts and far below 10000. If the agent finishes unseen,
    // the flag stays at 2 and the loop runs into the deadline.
    while (Value(base::kRestoreFlag) != 1 || Value(base::kCurItem) < 700) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(agent->Terminate(0), handheld::ERROR_SUCCESS);
    // The store is read only once the process is gone, so nothing changes it during the check.
    agent->Wait(handheld::INFINITE);
    ASSERT_NE(Value(base::kRestoreFlag), 2u) << "the agent ended before it was killed";

    std::vector<pim::ContactRecord> after;
    pim::ContactStore::Open(pim::ContactStore::FileIn(dir), false)
        ->ForEach([&](const pim::ContactRecord& r) { after.push_back(r); });
    ASSERT_FALSE(after.empty()) << "the work before the kill was committed";

    // Also keeps inFile[i] within range in the loop.
    ASSERT_LE(after.size(), inFile.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // An old contact still in place would differ from inFile[i] and fail here, as would a gap
        // or a half-written record. The store's own oid is taken over, and the texts that are set
        // go through the backup file's preparation, because the restored contacts came by way of
        // that file.
        pim::ContactRecord expected = inFile[i];
        expected.oid = after[i].oid;
        for (auto& text : expected.texts)
            if (text) text = std::u16string(backupfile::PrepareTextField(*text));
        pim::NormaliseForSave(expected);
        ASSERT_EQ(after[i], expected) << "contact " << i + 1;
    }
}

}  // namespace
}  // namespace kelvo::agent::testing
