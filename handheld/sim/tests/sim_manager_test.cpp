/*
 * Tests phonebook sessions against a real card file in a temporary handheld. Most tests work
 * through two connections to that file: the session under test, and a plain card connection that
 * shows what has been committed or makes changes from outside. As the session groups its writes, a
 * test has to commit them, usually by asking for the phonebook status, before it looks through the
 * other connection. Further tests cover grouped commits on the card itself, the snapshot a walk
 * reads, injected faults, and sessions that have ended or cannot start.
 */
#include "handheld/sim/sim_manager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "handheld/core/handheld.h"
#include "handheld/sim/phone_status.h"
#include "handheld/sim/sim_card.h"
#include "handheld/sim/sim_faults.h"
#include "handheld/testing/temp_handheld.h"
#include "kelvo/testing/temp_folder.h"

namespace handheld::sim {
namespace {

class SimTest : public ::testing::Test {
protected:
    // Small limits, so a few calls reach them: 10 places, 14 characters of text and 20 of address.
    void SetUp() override { MakeCard(CardConfig{10, 14, 20}); }
    void TearDown() override {
        // The session points into the handheld's faults, so it goes before Close ends the
        // handheld.
        sim_.reset();
        card_.reset();
        temp_.Close();
    }

    // Can be called again within a test: it puts a new card in the file, and SimInitialize drops
    // the previous session before it opens the next.
    void MakeCard(CardConfig config) {
        card_ = SimCard::Create(SimCard::FileIn(dir_), config, CardState::kReady);
        ASSERT_NE(card_, nullptr);
        ASSERT_EQ(SimInitialize(*handheld_, 0, nullptr, 0, sim_), S_OK);
        ASSERT_NE(sim_, nullptr);
    }

    static SimPhonebookEntry Entry(std::u16string_view name, std::u16string_view number) {
        SimPhonebookEntry entry = EmptyEntry();
        SetField(entry.text, name);
        SetField(entry.address, number);
        entry.addressType = kAddressInternational;
        entry.numberingPlan = kPlanTelephone;
        return entry;
    }

    HRESULT Write(std::u16string_view name, std::u16string_view number,
                  std::uint32_t index = kFirstFreePlace) {
        return sim_->WritePhonebookEntry(kStorageSim, index, Entry(name, number));
    }

    // The session's writes committed, as every phonebook status does.
    void SessionCommitted() { sim_->GetPhonebookStatus(kStorageSim, nullptr, nullptr); }

    // The places in use as another connection sees them once the session's
    // writes are in.
    std::vector<std::uint32_t> Places() {
        // Without this, writes still held in the session's group would be missing from what card_
        // reads.
        SessionCommitted();
        std::vector<std::uint32_t> places;
        const auto entries = card_->Entries();
        EXPECT_TRUE(entries.has_value());
        if (!entries) return places;
        for (const auto& entry : *entries) places.push_back(entry.place);
        return places;
    }

    std::uint32_t PhoneStatus() {
        RegKey key;
        // A start value that no test expects, so a query that sets nothing cannot pass for a real
        // status.
        std::uint32_t status = 0xDEAD;
        EXPECT_EQ(handheld_->registry().OpenKey(HKEY_LOCAL_MACHINE, kPhoneStateKey, key),
                  ERROR_SUCCESS);
        EXPECT_EQ(key.QueryDword(kPhoneStatusValue, status), ERROR_SUCCESS);
        return status;
    }

    // Declared first because dir_ and handheld_ are initialised from it; for the same reason it is
    // destroyed last.
    testing::TempHandheld temp_{"kelvo-sim"};
    const std::filesystem::path dir_ = temp_.dir();
    Handheld* const handheld_ = &temp_.device();
    std::unique_ptr<SimCard> card_;
    std::unique_ptr<Sim> sim_;
};

TEST_F(SimTest, CapabilitiesCarryTheCardLimitsAtBytes20And24) {
    std::uint8_t raw[124] = {};
    SimCaps caps;
    std::memcpy(&caps, raw, sizeof caps);
    ASSERT_EQ(sim_->GetDevCaps(kCapsAll, caps), S_OK);
    std::memcpy(raw, &caps, sizeof caps);
    std::uint32_t longestAddress = 0;
    std::uint32_t longestText = 0;
    // Read by byte offset rather than by field name, so the test fails if a field is added or
    // moved ahead of these two, even though code using the names would still compile.
    std::memcpy(&longestAddress, raw + 20, 4);
    std::memcpy(&longestText, raw + 24, 4);
    EXPECT_EQ(longestAddress, 20u);
    EXPECT_EQ(longestText, 14u);
    EXPECT_EQ(caps.maxPhonebookIndex, 10u);
}

TEST_F(SimTest, FirstFreePlaceFillsGapsAndAFullCardRefuses) {
    // These fill places 1 to 4. The delete frees 2, B goes to 7 as asked, and C takes the gap at 2
    // rather than 5.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Write(u"A", u"1"), S_OK);
    ASSERT_EQ(sim_->DeletePhonebookEntry(kStorageSim, 2), S_OK);
    ASSERT_EQ(Write(u"B", u"2", 7), S_OK);
    ASSERT_EQ(Write(u"C", u"3"), S_OK);
    EXPECT_EQ(Places(), (std::vector<std::uint32_t>{1, 2, 3, 4, 7}));
    // The free places are now 5, 6, 8, 9 and 10. Five more writes use them up, so the next one
    // finds the card full.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Write(u"D", u"4"), S_OK);
    EXPECT_EQ(Write(u"E", u"5"), SIM_E_MEMORYFULL);
    std::uint32_t used = 0;
    std::uint32_t total = 0;
    ASSERT_EQ(sim_->GetPhonebookStatus(kStorageSim, &used, &total), S_OK);
    EXPECT_EQ(used, 10u);
    EXPECT_EQ(total, 10u);
}

TEST_F(SimTest, ReadFillsTheEntryOnlyForAUsedPlace) {
    ASSERT_EQ(Write(u"Ana Müller", u"+4930123", 3), S_OK);
    struct Case {
        std::uint32_t index;
        HRESULT expected;
    };
    // 0 and 11 lie just outside the card's 1 to 10, while 1 is a valid place with nothing in it;
    // the two kinds of failure have different codes.
    for (const Case c : {Case{3, S_OK}, Case{1, SIM_E_NOTFOUND}, Case{0, SIM_E_INVALIDINDEX},
                         Case{11, SIM_E_INVALIDINDEX}}) {
        SimPhonebookEntry entry = EmptyEntry();
        // Values that differ from the stored ones, so the checks below pass only if the read
        // really overwrites them.
        entry.addressType = 2;
        entry.numberingPlan = 4;
        EXPECT_EQ(sim_->ReadPhonebookEntry(kStorageSim, c.index, entry), c.expected) << c.index;
        if (c.expected == S_OK) {
            EXPECT_EQ(FieldText(entry.text), u"Ana Müller");
            EXPECT_EQ(FieldText(entry.address), u"+4930123");
            EXPECT_EQ(entry.addressType, kAddressInternational);
            EXPECT_EQ(entry.numberingPlan, kPlanTelephone);
            EXPECT_EQ(entry.params, kParamAll);
        }
    }
    SimPhonebookEntry wrongSize = EmptyEntry();
    wrongSize.size = 1000;
    EXPECT_LT(sim_->ReadPhonebookEntry(kStorageSim, 3, wrongSize), 0);
    EXPECT_LT(sim_->ReadPhonebookEntry(0x01, 3, wrongSize), 0) << "only the card's own phonebook";
}

TEST_F(SimTest, TheCardRefusesTextsAndAddressesBeyondItsLimits) {
    struct Case {
        std::size_t nameLength;
        std::size_t numberLength;
        HRESULT expected;
    };
    // 14 and 20 are exactly the limits, 15 and 21 one beyond. An entry with both fields empty is
    // accepted and takes up a place, which is why two places are in use afterwards.
    for (const Case c : {Case{14, 20, S_OK}, Case{15, 5, SIM_E_TEXTTOOLONG},
                         Case{5, 21, SIM_E_ADDRESSTOOLONG}, Case{0, 0, S_OK}}) {
        const HRESULT hr =
            Write(std::u16string(c.nameLength, u'n'), std::u16string(c.numberLength, u'5'));
        EXPECT_EQ(hr, c.expected) << c.nameLength << "/" << c.numberLength;
    }
    SessionCommitted();
    EXPECT_EQ(card_->UsedCount(), 2u) << "a refused entry leaves nothing behind";
    SimPhonebookEntry unterminated = Entry(u"x", u"1");
    // Fills the whole field and leaves no room for a terminator, so FieldText finds no text and
    // the write is refused before it reaches the card.
    unterminated.text.fill(u'x');
    EXPECT_LT(sim_->WritePhonebookEntry(kStorageSim, kFirstFreePlace, unterminated), 0);
}

// One card state, with the answer the card calls must give in it and the SIM bits the phone status
// must show.
struct StateCase {
    CardState state;
    HRESULT expected;
    std::uint32_t phoneStatus;
};

// GoogleTest finds this by argument lookup and names a failing case by its state instead of
// dumping its bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << CardStateName(c.state); }

class SimStateTest : public SimTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(SimStateTest, TheCardStateDecidesEveryCardCallAndThePhoneStatus) {
    ASSERT_EQ(Write(u"A", u"1"), S_OK);
    {
        // Other bits of the status value are kept.
        RegKey key;
        ASSERT_EQ(handheld_->registry().CreateKey(HKEY_LOCAL_MACHINE, kPhoneStateKey, key),
                  ERROR_SUCCESS);
        // Starts with both SIM bits set, so each state has to clear what does not apply as well as
        // set its own bit. For a ready card 0x100 alone must remain.
        ASSERT_EQ(
            key.SetDword(kPhoneStatusValue, 0x100 | kPhoneStatusSimAbsent | kPhoneStatusSimLocked),
            ERROR_SUCCESS);
    }
    // The write above may still sit in the session's open group. The state change then waits until
    // the idle commit gives up the write lock.
    ASSERT_TRUE(SetCardState(*handheld_, *card_, GetParam().state));
    EXPECT_EQ(PhoneStatus(), 0x100 | GetParam().phoneStatus);
    std::unique_ptr<Sim> sim;
    ASSERT_EQ(SimInitialize(*handheld_, 0, nullptr, 0, sim), S_OK)
        << "initialise works without a card";
    SimCaps caps{};
    std::uint32_t used = 0;
    std::uint32_t total = 0;
    SimPhonebookEntry entry = EmptyEntry();
    EXPECT_EQ(sim->GetDevCaps(kCapsAll, caps), GetParam().expected);
    EXPECT_EQ(sim->GetPhonebookStatus(kStorageSim, &used, &total), GetParam().expected);
    // Place 1 holds the entry written at the start, so with a ready card this read and the delete
    // below both succeed.
    EXPECT_EQ(sim->ReadPhonebookEntry(kStorageSim, 1, entry), GetParam().expected);
    EXPECT_EQ(sim->WritePhonebookEntry(kStorageSim, kFirstFreePlace, Entry(u"B", u"2")),
              GetParam().expected);
    EXPECT_EQ(sim->DeletePhonebookEntry(kStorageSim, 1), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimStateTest,
    ::testing::Values(StateCase{CardState::kReady, S_OK, 0},
                      StateCase{CardState::kAbsent, SIM_E_NOTINSERTED, kPhoneStatusSimAbsent},
                      StateCase{CardState::kLocked, SIM_E_PINREQUIRED, kPhoneStatusSimLocked}));

// A file that does not exist gives an empty string, so a missing log can be compared like any
// other.
std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Whether another connection can take the card's write lock at once.
bool WriteLockIsFree(const std::filesystem::path& file) {
    // BEGIN IMMEDIATE takes SQLite's write lock without changing any data, and ROLLBACK gives it
    // back. With a busy timeout of 0, a lock held elsewhere fails at once instead of being waited
    // for.
    sqlite3* db = nullptr;
    bool free = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_busy_timeout(db, 0) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (free) free = sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closed whatever happened, as SQLite can hand out a connection even when opening fails;
    // closing null does nothing.
    sqlite3_close_v2(db);
    return free;
}

TEST_F(SimTest, CallsThatChangeNothingWriteNothingAndLeaveTheCardFree) {
    ASSERT_EQ(Write(u"A", u"1"), S_OK);
    ASSERT_EQ(Write(u"B", u"2", 4), S_OK);
    // Committed before the first comparison, as an idle commit arriving later would change the
    // files and look like the work of the call under test.
    SessionCommitted();
    const auto file = SimCard::FileIn(dir_);
    auto wal = file;
    // In SQLite's write-ahead mode a commit goes to this log first, so the main file alone could
    // look unchanged after a write.
    wal += "-wal";
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT expected;
    };
    const Case cases[] = {
        {"delete of an empty place", [&] { return sim_->DeletePhonebookEntry(kStorageSim, 2); },
         SIM_E_NOTFOUND},
        {"delete beyond the card", [&] { return sim_->DeletePhonebookEntry(kStorageSim, 11); },
         SIM_E_INVALIDINDEX},
        {"write beyond the card", [&] { return Write(u"C", u"3", 11); }, SIM_E_INVALIDINDEX},
        {"text too long", [&] { return Write(std::u16string(15, u'n'), u"3"); }, SIM_E_TEXTTOOLONG},
        {"address too long", [&] { return Write(u"C", std::u16string(21, u'5'), 2); },
         SIM_E_ADDRESSTOOLONG},
    };
    for (const Case& c : cases) {
        const std::string before = FileBytes(file) + FileBytes(wal);
        EXPECT_EQ(c.call(), c.expected) << c.what;
        EXPECT_EQ(FileBytes(file) + FileBytes(wal), before) << c.what;
        // A call that began a write and then gave up must not keep the lock, or the card's other
        // users would wait for nothing.
        ASSERT_TRUE(WriteLockIsFree(file)) << c.what;
    }
    EXPECT_EQ(Places(), (std::vector<std::uint32_t>{1, 4}));
    ASSERT_TRUE(card_->SetState(CardState::kLocked)) << "another connection changes the state";
    // Delete reads the card afresh before it checks the state, so it meets the lock although the
    // session itself did not set it.
    EXPECT_EQ(sim_->DeletePhonebookEntry(kStorageSim, 1), SIM_E_PINREQUIRED);
}

// The session's writes reach other connections in groups, committed at a
// phonebook status and at deinitialisation, whole entries each.
TEST_F(SimTest, ASessionsWritesAreCommittedByItsStatusAndItsEnd) {
    struct Case {
        const char* what;
        std::function<HRESULT()> end;
    };
    const Case cases[] = {
        {"phonebook status",
         [&] { return sim_->GetPhonebookStatus(kStorageSim, nullptr, nullptr); }},
        {"deinitialisation", [&] { return sim_->Deinitialize(); }},
    };
    for (const Case& c : cases) {
        // A new card and session for each case, since the second one ends its session.
        MakeCard(CardConfig{10, 14, 20});
        ASSERT_EQ(Write(u"A", u"1"), S_OK) << c.what;
        ASSERT_EQ(Write(u"B", u"2", 5), S_OK) << c.what;
        ASSERT_EQ(sim_->DeletePhonebookEntry(kStorageSim, 1), S_OK) << c.what;
        ASSERT_EQ(Write(u"C", u"3"), S_OK) << c.what;
        EXPECT_EQ(c.end(), S_OK) << c.what;
        const auto entries = card_->Entries();
        ASSERT_TRUE(entries.has_value()) << c.what;
        // Deleting place 1 frees it for C within the same group, so A does not appear and the
        // entries come out as 1 and 5.
        EXPECT_EQ(*entries,
                  (std::vector<SimEntry>{{1, u"C", u"3", kAddressInternational, kPlanTelephone},
                                         {5, u"B", u"2", kAddressInternational, kPlanTelephone}}))
            << c.what;
    }
}

// A session that only read copies nothing into the card's file as it ends
// (and so syncs nothing); the log the writers left stays for the next one.
TEST_F(SimTest, ASessionThatOnlyReadLeavesTheCardFileAsItWas) {
    ASSERT_EQ(Write(u"A", u"1"), S_OK);
    ASSERT_EQ(sim_->Deinitialize(), S_OK);
    // Closes the other connection too, so that during the loop only the reading sessions have the
    // card open.
    card_.reset();
    const auto file = SimCard::FileIn(dir_);
    const auto written = std::filesystem::last_write_time(file);
    // Runs twice so that a reader following another reader is covered as well as one following a
    // writer.
    for (int reader = 0; reader < 2; ++reader) {
        std::unique_ptr<Sim> sim;
        ASSERT_EQ(SimInitialize(*handheld_, 0, nullptr, 0, sim), S_OK);
        std::uint32_t used = 0;
        ASSERT_EQ(sim->GetPhonebookStatus(kStorageSim, &used, nullptr), S_OK);
        EXPECT_EQ(used, 1u);
        SimPhonebookEntry entry = EmptyEntry();
        EXPECT_EQ(sim->ReadPhonebookEntry(kStorageSim, 1, entry), S_OK);
    }
    // Copying the log into the card's file would move this time, even if the entries stayed the
    // same.
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
    card_ = SimCard::Open(file);
    ASSERT_NE(card_, nullptr);
    EXPECT_EQ(card_->UsedCount(), 1u);
}

// A grouped card commits once it holds its limit of writes, at Release and
// once it has not been called for a while; before that another connection
// sees none of the group, and its own writes wait.
TEST(SimCardGroups, AGroupIsCommittedAtItsLimitAtReleaseAndWhenIdle) {
    kelvo::testing::TempFolder folder("kelvo-sim-groups");
    const auto file = SimCard::FileIn(folder.path());
    const auto other = SimCard::Create(file, CardConfig{10, 14, 20}, CardState::kReady);
    ASSERT_NE(other, nullptr);
    // 99 is more than the card can hold, so a failed count shows up as a mismatch.
    const auto used = [&] { return other->UsedCount().value_or(99); };
    {
        const auto card = SimCard::Open(file);
        ASSERT_NE(card, nullptr);
        // With an hour of idle time allowed, only the limit of 3 and Release can commit in this
        // block.
        card->GroupWrites(3, std::chrono::hours(1));
        SimEntry entry{0, u"A", u"1", 0, 0};
        for (int i = 0; i < 2; ++i) {
            // Place 0 asks for the first free place. It is set before each write so that nothing
            // left in entry from the last one decides where this one goes.
            entry.place = 0;
            ASSERT_EQ(card->Write(entry), WriteResult::kOk);
        }
        EXPECT_EQ(card->UsedCount(), 2u) << "the group reads its own writes";
        EXPECT_EQ(used(), 0u);
        entry.place = 0;
        ASSERT_EQ(card->Write(entry), WriteResult::kOk);
        EXPECT_EQ(used(), 3u) << "the third write filled the group";
        EXPECT_FALSE(card->Delete(9)) << "an empty place";
        // This needs the write lock. Had the failed delete opened a group, the lock would stay
        // taken, as no idle commit is due for an hour.
        EXPECT_TRUE(other->SetState(CardState::kReady)) << "nothing changed opens no group";
        ASSERT_TRUE(card->Delete(1));
        // The delete is held in a new group, so the other connection still counts the three
        // committed entries until Release brings it to two.
        EXPECT_EQ(used(), 3u);
        EXPECT_TRUE(card->Release());
        EXPECT_EQ(used(), 2u);
    }
    const auto card = SimCard::Open(file);
    ASSERT_NE(card, nullptr);
    // The reverse of the block above: a limit of 256 is out of reach, so only the idle commit can
    // end the group.
    card->GroupWrites(256, std::chrono::milliseconds(1));
    SimEntry entry{7, u"B", u"2", 0, 0};
    ASSERT_EQ(card->Write(entry), WriteResult::kOk);
    // Waits for the idle card's commit, then goes through.
    EXPECT_TRUE(other->SetState(CardState::kLocked));
    // The two entries left from the block above, plus the one at place 7.
    EXPECT_EQ(used(), 3u);
    EXPECT_EQ(card->State(), CardState::kLocked);
}

// Another connection's changes reach a walk only when it starts again: at a
// phonebook status or once the session writes, which reads the card afresh.
TEST_F(SimTest, AWalkReadsOneSnapshotOfTheCard) {
    ASSERT_EQ(Write(u"A", u"1"), S_OK);
    SessionCommitted();
    const auto read = [&](std::uint32_t place) {
        SimPhonebookEntry entry = EmptyEntry();
        const HRESULT hr = sim_->ReadPhonebookEntry(kStorageSim, place, entry);
        // A failed read becomes an empty string and a field without a terminator becomes "?", so
        // neither can be taken for one of the names used here.
        return hr == S_OK ? FieldText(entry.text).value_or(u"?") : std::u16string();
    };
    // This first read starts the walk, and the changes made below through card_ come after its
    // snapshot.
    ASSERT_EQ(read(1), u"A");
    SimEntry other{2, u"B", u"2", kAddressInternational, kPlanTelephone};
    // card_ was never told to group its writes, so this is committed at once and only the
    // session's snapshot hides it.
    ASSERT_EQ(card_->Write(other), WriteResult::kOk);
    ASSERT_TRUE(card_->SetState(CardState::kLocked));
    EXPECT_EQ(read(2), u"") << "the walk's snapshot holds no place 2";
    EXPECT_EQ(read(1), u"A") << "the walk's snapshot holds a ready card";
    EXPECT_EQ(Write(u"C", u"3"), SIM_E_PINREQUIRED) << "a write goes by the card as it is now";
    // The refused write still ended the old snapshot, so the session's reads now see the lock as
    // well.
    EXPECT_EQ(read(1), u"") << "read afresh after the write: locked";
    ASSERT_TRUE(card_->SetState(CardState::kReady));
    SessionCommitted();
    EXPECT_EQ(read(2), u"B") << "read afresh at the status";
    other = {2, u"D", u"4", kAddressInternational, kPlanTelephone};
    ASSERT_EQ(card_->Write(other), WriteResult::kOk);
    // D is already committed, but the status above began a new walk that still holds B.
    EXPECT_EQ(read(2), u"B");
    ASSERT_EQ(Write(u"E", u"5", 3), S_OK);
    EXPECT_EQ(read(2), u"D") << "read afresh after the write";
    EXPECT_EQ(read(3), u"E") << "the session reads its own writes";
    ASSERT_EQ(sim_->DeletePhonebookEntry(kStorageSim, 1), S_OK);
    EXPECT_EQ(read(1), u"");
}

TEST_F(SimTest, FirstFreePlaceCountsWhatOtherConnectionsCommitted) {
    struct Case {
        const char* what;
        std::function<bool()> change;       // through another connection
        std::vector<std::uint32_t> places;  // after the session's next two writes
    };
    // Three writes first fill places 1 to 3. With 2 freed, the next two go to 2 and 4; with 4
    // taken, to 5 and 6; on an emptied or new card, to 1 and 2. A next place remembered by the
    // session would be wrong in each case.
    const Case cases[] = {
        {"a place below freed", [&] { return card_->Delete(2); }, {1, 2, 3, 4}},
        {"the next place taken",
         [&] {
             SimEntry entry{4, u"X", u"9", 0, 0};
             return card_->Write(entry) == WriteResult::kOk;
         },
         {1, 2, 3, 4, 5, 6}},
        {"the card emptied", [&] { return card_->Clear(); }, {1, 2}},
        {"the card made anew",
         [&] {
             card_ =
                 SimCard::Create(SimCard::FileIn(dir_), CardConfig{10, 14, 20}, CardState::kReady);
             return card_ != nullptr;
         },
         {1, 2}},
    };
    for (const Case& c : cases) {
        MakeCard(CardConfig{10, 14, 20});
        for (int i = 0; i < 3; ++i) ASSERT_EQ(Write(u"A", u"1"), S_OK) << c.what;
        // The change may have to wait for the session's idle commit, since the three writes can
        // still be in an open group.
        ASSERT_TRUE(c.change()) << c.what;
        ASSERT_EQ(Write(u"B", u"2"), S_OK) << c.what;
        ASSERT_EQ(Write(u"C", u"3"), S_OK) << c.what;
        EXPECT_EQ(Places(), c.places) << c.what;
    }
}

TEST_F(SimTest, FaultsFailTheirCallOnly) {
    ASSERT_EQ(Write(u"A", u"1", 7), S_OK);
    ASSERT_TRUE(handheld_->faults().Set(faults::Read(7)));
    SimPhonebookEntry entry = EmptyEntry();
    EXPECT_LT(sim_->ReadPhonebookEntry(kStorageSim, 7, entry), 0);
    // The fault is set for place 7 alone, so place 6 gives its ordinary answer for an empty place.
    EXPECT_EQ(sim_->ReadPhonebookEntry(kStorageSim, 6, entry), SIM_E_NOTFOUND);

    ASSERT_TRUE(handheld_->faults().Set(faults::kCaps));
    // The "1" limits the fault to a single call: the first status fails and the second goes
    // through.
    ASSERT_TRUE(handheld_->faults().Set(faults::kStatus, "1"));
    SimCaps caps{};
    std::uint32_t used = 0;
    EXPECT_LT(sim_->GetDevCaps(kCapsAll, caps), 0);
    EXPECT_LT(sim_->GetPhonebookStatus(kStorageSim, &used, nullptr), 0);
    EXPECT_EQ(sim_->GetPhonebookStatus(kStorageSim, &used, nullptr), S_OK)
        << "counted fault used up";
    EXPECT_EQ(used, 1u);

    ASSERT_TRUE(handheld_->faults().Set(faults::kInitialize));
    std::unique_ptr<Sim> other;
    EXPECT_LT(SimInitialize(*handheld_, 0, nullptr, 0, other), 0);
    EXPECT_EQ(other, nullptr);
}

TEST_F(SimTest, ADeinitialisedSessionAnswersNothing) {
    ASSERT_EQ(sim_->Deinitialize(), S_OK);
    std::uint32_t used = 0;
    // The card is gone, so the check for it answers before the storage or any fault is looked at.
    EXPECT_EQ(sim_->GetPhonebookStatus(kStorageSim, &used, nullptr), E_HANDLE);
    EXPECT_EQ(sim_->Deinitialize(), E_HANDLE);
}

TEST_F(SimTest, AHandheldWithoutACardFileCannotInitialise) {
    // Both connections are closed before the file is removed. SimInitialize only opens a card and
    // does not make one, so it has to fail here.
    sim_.reset();
    card_.reset();
    std::filesystem::remove(SimCard::FileIn(dir_));
    EXPECT_LT(SimInitialize(*handheld_, 0, nullptr, 0, sim_), 0);
}

}  // namespace
}  // namespace handheld::sim
