#include "handheld/sim/sim_card.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "handheld/core/sqlite.h"
#include "handheld/core/utf16_bytes.h"
#include "handheld/sim/sim_records.h"

namespace handheld::sim {

namespace {

using handheld::sql::Database;
using handheld::sql::kReuse;
using handheld::sql::Statement;
using handheld::sql::Transaction;

// The CHECK on id lets the card table hold one row at most. An empty place is simply a missing row
// in entry; texts are kept as blobs of UTF-16 bytes.
bool CreateVersion1(Database& db) {
    return db.Exec(
               "CREATE TABLE card ("
               "  id INTEGER PRIMARY KEY CHECK (id = 1),"
               "  state INTEGER NOT NULL,"
               "  places INTEGER NOT NULL,"
               "  max_text INTEGER NOT NULL,"
               "  max_address INTEGER NOT NULL)") &&
           db.Exec(
               "CREATE TABLE entry ("
               "  place INTEGER PRIMARY KEY,"
               "  text BLOB NOT NULL,"
               "  address BLOB NOT NULL,"
               "  address_type INTEGER NOT NULL,"
               "  numbering_plan INTEGER NOT NULL)");
}

// These numbers are stored in the file and StateFromCode mirrors them, so renumbering would make
// existing cards read as another state. A value outside the enum is stored as absent.
std::int64_t StateCode(CardState state) {
    switch (state) {
        case CardState::kReady:
            return 0;
        case CardState::kAbsent:
            return 1;
        case CardState::kLocked:
            return 2;
    }
    return 1;
}

// An unknown number gives nullopt, which State passes on just as it does a failed read.
std::optional<CardState> StateFromCode(std::int64_t code) {
    switch (code) {
        case 0:
            return CardState::kReady;
        case 1:
            return CardState::kAbsent;
        case 2:
            return CardState::kLocked;
        default:
            return std::nullopt;
    }
}

// Keeps a limit within 1 to 255, so that a text at its limit leaves one unit for the terminating
// zero of a SimPhonebookEntry field: 0 becomes 1 and 300 becomes 255.
std::uint32_t ClampLimit(std::uint32_t limit) {
    return std::clamp<std::uint32_t>(limit, 1, static_cast<std::uint32_t>(kFieldUnits - 1));
}

std::optional<Database> OpenDatabase(const std::filesystem::path& file, bool create,
                                     std::string* error) {
    const auto fail = [&](const char* why) -> std::optional<Database> {
        if (error != nullptr) *error = why;
        return std::nullopt;
    };
    if (!create && !std::filesystem::exists(file)) return fail("there is no SIM card file");
    auto db = Database::Open(file, create);
    // Its log is kept when it closes: removing even a short one costs a
    // few milliseconds.
    if (!db || !db->KeepLogOnClose()) return fail("the SIM card file cannot be opened");
    if (!handheld::sql::Migrate(*db, {CreateVersion1})) {
        return fail("the SIM card file is damaged or newer than this program");
    }
    return db;
}

}  // namespace

std::string_view CardStateName(CardState state) {
    switch (state) {
        case CardState::kReady:
            return "ready";
        case CardState::kAbsent:
            return "absent";
        case CardState::kLocked:
            return "locked";
    }
    return "absent";
}

// Compares with the spellings of CardStateName, so the two directions cannot drift apart. The
// match is case-sensitive: "Ready" gives nullopt. A new state has to be added to this list too.
std::optional<CardState> CardStateFromName(std::string_view name) {
    for (const CardState state : {CardState::kReady, CardState::kAbsent, CardState::kLocked}) {
        if (CardStateName(state) == name) return state;
    }
    return std::nullopt;
}

struct SimCard::Impl {
    explicit Impl(Database database) : db(std::move(database)) {}
    ~Impl() {
        if (!idleCommit.joinable()) return;
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        idleCommit.join();
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Every call of the card holds it, and so does the idle commit's thread.
    std::mutex mutex;
    Database db;
    bool shareReads = false;  // once asked for
    bool readHeld = false;    // the shared snapshot's transaction is open
    bool writeHeld = false;   // one call's own write transaction
    bool wrote = false;       // this connection made the card or wrote to it

    // Grouped writes, once asked for (groupLimit > 0).
    std::uint32_t groupLimit = 0;
    std::chrono::milliseconds groupIdle{0};
    bool groupHeld = false;  // the group's write transaction is open
    std::uint32_t groupWrites = 0;
    bool groupFailed = false;  // a commit failed since the last Release
    std::chrono::steady_clock::time_point lastCall;
    std::condition_variable wake;
    bool stopping = false;
    std::thread idleCommit;

    // Places 1..knownUsed hold entries; true of the file at data version
    // knownVersion, which this connection's own commits leave as it is. A run
    // of first-free writes then looks at one place each, not at all before it.
    std::uint32_t knownUsed = 0;
    // Empty until the first search and after a failed commit; either way FirstFreePlace starts
    // again from place 1.
    std::optional<std::int64_t> knownVersion;

    // What the shared snapshot holds, each part read in one statement at its
    // first use: a walk of the places costs one query, not two a place.
    std::optional<CardState> heldState;
    std::optional<CardConfig> heldConfig;
    std::optional<std::vector<SimEntry>> heldEntries;  // in place order

    bool Run(const char* sql) {
        Statement control(db, sql, kReuse);
        return control.Run();
    }

    // Before any read: the shared snapshot, when sharing; inside a write or
    // a group, its own view.
    bool ReadScope() {
        if (!shareReads || readHeld || writeHeld || groupHeld) return true;
        // A deferred BEGIN takes its snapshot at the first read and keeps it.
        if (!Run("BEGIN")) return false;
        readHeld = true;
        return true;
    }

    void EndRead() {
        heldState.reset();
        heldConfig.reset();
        heldEntries.reset();
        if (!readHeld) return;
        readHeld = false;
        if (!Run("COMMIT") && sqlite3_get_autocommit(db.get()) == 0) Run("ROLLBACK");
    }

    bool CommitGroup() {
        if (!groupHeld) return true;
        groupHeld = false;
        groupWrites = 0;
        if (Run("COMMIT")) return true;
        if (sqlite3_get_autocommit(db.get()) == 0) Run("ROLLBACK");
        // What the file holds is unsure now.
        knownVersion.reset();
        groupFailed = true;
        return false;
    }

    bool Release() {
        CommitGroup();
        EndRead();
        return !std::exchange(groupFailed, false);
    }

    // The idle commit's thread: a group left open commits once no call has
    // come for groupIdle.
    void CommitWhenIdle() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (!groupHeld) {
                wake.wait(lock);
                continue;
            }
            const auto due = lastCall + groupIdle;
            if (std::chrono::steady_clock::now() >= due) {
                CommitGroup();
            } else {
                wake.wait_until(lock, due);
            }
        }
    }

    // The card's row: from the shared snapshot when one is held.
    bool ReadCard(std::optional<CardState>& state, std::optional<CardConfig>& config) {
        if (!ReadScope()) return false;
        if (readHeld && heldConfig) {
            state = heldState;
            config = heldConfig;
            return true;
        }
        Statement get(db, "SELECT state, places, max_text, max_address FROM card WHERE id = 1",
                      kReuse);
        if (!get.Step()) return false;
        state = StateFromCode(get.Int(0));
        config = CardConfig{static_cast<std::uint32_t>(get.Int(1)),
                            static_cast<std::uint32_t>(get.Int(2)),
                            static_cast<std::uint32_t>(get.Int(3))};
        if (readHeld) {
            heldState = state;
            heldConfig = config;
        }
        return true;
    }

    std::optional<CardState> State() {
        std::optional<CardState> state;
        std::optional<CardConfig> config;
        if (!ReadCard(state, config)) return std::nullopt;
        return state;
    }

    std::optional<CardConfig> Config() {
        std::optional<CardState> state;
        std::optional<CardConfig> config;
        if (!ReadCard(state, config)) return std::nullopt;
        return config;
    }

    // Every entry, in place order; inside a read scope.
    std::optional<std::vector<SimEntry>> AllEntries() {
        Statement all(
            db,
            "SELECT place, text, address, address_type, numbering_plan FROM entry ORDER BY place",
            kReuse);
        std::vector<SimEntry> entries;
        while (all.Step()) {
            entries.push_back(SimEntry{static_cast<std::uint32_t>(all.Int(0)),
                                       Utf16FromBytes(all.Blob(1)), Utf16FromBytes(all.Blob(2)),
                                       static_cast<std::uint32_t>(all.Int(3)),
                                       static_cast<std::uint32_t>(all.Int(4))});
        }
        if (all.failed()) return std::nullopt;
        return entries;
    }

    ReadResult Read(std::uint32_t place, SimEntry& entry) {
        if (!readHeld) {
            Statement get(
                db, "SELECT text, address, address_type, numbering_plan FROM entry WHERE place = ?",
                kReuse);
            get.Bind(1, std::int64_t{place});
            if (!get.Step()) return get.failed() ? ReadResult::kError : ReadResult::kEmpty;
            entry = SimEntry{place, Utf16FromBytes(get.Blob(0)), Utf16FromBytes(get.Blob(1)),
                             static_cast<std::uint32_t>(get.Int(2)),
                             static_cast<std::uint32_t>(get.Int(3))};
            return ReadResult::kOk;
        }
        if (!heldEntries) {
            heldEntries = AllEntries();
            if (!heldEntries) return ReadResult::kError;
        }
        const auto found = std::lower_bound(
            heldEntries->begin(), heldEntries->end(), place,
            [](const SimEntry& held, std::uint32_t wanted) { return held.place < wanted; });
        if (found == heldEntries->end() || found->place != place) return ReadResult::kEmpty;
        entry = *found;
        return ReadResult::kOk;
    }

    // The lowest place that holds no entry; inside a write.
    std::optional<std::uint32_t> FirstFreePlace() {
        std::int64_t version = 0;
        {
            Statement pragma(db, "PRAGMA data_version", kReuse);
            if (!pragma.Step()) return std::nullopt;
            version = pragma.Int(0);
        }
        // The data version changes when another connection commits to the file, and places counted
        // as filled may have been emptied by that commit.
        if (knownVersion != version) {
            knownUsed = 0;
            knownVersion = version;
        }
        Statement used(db, "SELECT place FROM entry WHERE place > ? ORDER BY place", kReuse);
        used.Bind(1, std::int64_t{knownUsed});
        // Walks the filled places in order until one is skipped. With knownUsed 0 and rows 1, 2
        // and 4, free goes from 1 to 3 and stops at row 4: knownUsed becomes 2 and 3 is returned.
        // With no rows past knownUsed the answer is knownUsed + 1. The result may lie beyond the
        // card's last place, which the caller has to check.
        std::int64_t free = std::int64_t{knownUsed} + 1;
        while (used.Step() && used.Int(0) == free) ++free;
        if (used.failed()) return std::nullopt;
        knownUsed = static_cast<std::uint32_t>(free - 1);
        return static_cast<std::uint32_t>(free);
    }

    // The place is empty, or will be once the write commits.
    void PlaceFreed(std::uint32_t place) {
        // Only a place inside the run shortens it: with knownUsed 5, freeing place 3 leaves 2,
        // although 4 and 5 still hold entries. A count that is too low costs a longer walk; one
        // that is too high would hide a free place.
        if (place >= 1 && place <= knownUsed) knownUsed = place - 1;
    }

    // One write call: inside the group when grouping (opened by the first
    // write that changes something), else in a transaction of its own
    // (BEGIN IMMEDIATE). Taken back unless committed, as far as this call
    // goes: no call that changes nothing leaves the write lock taken. A
    // shared snapshot ends first; the next read takes a fresh one.
    class Write {
    public:
        explicit Write(Impl& impl) : impl_(impl) {
            if (impl_.groupLimit > 0 && impl_.groupHeld) {
                ok_ = true;
                return;
            }
            impl_.EndRead();
            ok_ = opened_ = impl_.Run("BEGIN IMMEDIATE");
            if (impl_.groupLimit > 0) {
                impl_.groupHeld = opened_;
            } else {
                impl_.writeHeld = opened_;
            }
        }
        ~Write() {
            if (!opened_) return;
            // This call began the transaction and keeps nothing in it.
            impl_.writeHeld = false;
            impl_.groupHeld = false;
            if (sqlite3_get_autocommit(impl_.db.get()) == 0) impl_.Run("ROLLBACK");
        }
        Write(const Write&) = delete;
        Write& operator=(const Write&) = delete;
        bool ok() const { return ok_; }
        bool Commit() {
            if (!ok_) return false;
            ok_ = false;
            const bool opened = std::exchange(opened_, false);
            impl_.wrote = true;
            if (impl_.groupLimit > 0) {
                if (++impl_.groupWrites >= impl_.groupLimit) return impl_.CommitGroup();
                // A group that opens sets the idle commit going; while it is
                // open, the thread looks again when its time is up.
                if (opened) impl_.wake.notify_all();
                return true;
            }
            impl_.writeHeld = false;
            if (impl_.Run("COMMIT")) return true;
            if (sqlite3_get_autocommit(impl_.db.get()) == 0) impl_.Run("ROLLBACK");
            // What the file holds is unsure now.
            impl_.knownVersion.reset();
            return false;
        }

    private:
        Impl& impl_;
        bool ok_ = false;
        bool opened_ = false;  // this call began the transaction
    };

    // Held for every call: the idle commit counts from its end.
    class Call {
    public:
        explicit Call(Impl& impl) : impl_(impl), lock_(impl.mutex) {}
        ~Call() {
            if (impl_.groupHeld) impl_.lastCall = std::chrono::steady_clock::now();
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        Impl& impl_;
        std::lock_guard<std::mutex> lock_;
    };
};

std::filesystem::path SimCard::FileIn(const std::filesystem::path& handheldDir) {
    return handheldDir / "sim.db";
}

std::unique_ptr<SimCard> SimCard::Create(const std::filesystem::path& dbFile, CardConfig config,
                                         CardState state, std::string* error) {
    auto db = OpenDatabase(dbFile, true, error);
    if (!db) return nullptr;
    {
        Transaction transaction(*db);
        Statement clearEntries(*db, "DELETE FROM entry");
        Statement clearCard(*db, "DELETE FROM card");
        Statement insert(
            *db,
            "INSERT INTO card (id, state, places, max_text, max_address) VALUES (1, ?, ?, ?, ?)");
        insert.Bind(1, StateCode(state))
            .Bind(2, std::int64_t{std::max<std::uint32_t>(config.places, 1)})
            .Bind(3, std::int64_t{ClampLimit(config.maxText)})
            .Bind(4, std::int64_t{ClampLimit(config.maxAddress)});
        if (!transaction.ok() || !clearEntries.Run() || !clearCard.Run() || !insert.Run() ||
            !transaction.Commit()) {
            if (error != nullptr) *error = "the SIM card cannot be written";
            return nullptr;
        }
    }
    auto card = std::unique_ptr<SimCard>(new SimCard(std::make_unique<Impl>(std::move(*db))));
    card->impl_->wrote = true;
    return card;
}

std::unique_ptr<SimCard> SimCard::Open(const std::filesystem::path& dbFile, std::string* error) {
    auto db = OpenDatabase(dbFile, false, error);
    if (!db) return nullptr;
    auto card = std::unique_ptr<SimCard>(new SimCard(std::make_unique<Impl>(std::move(*db))));
    // The tables can exist without a card row, so the row is looked for before the card is handed
    // out. Reads are not shared yet, so this one leaves no snapshot open.
    if (!card->Config()) {
        if (error != nullptr) *error = "the SIM card file holds no card";
        return nullptr;
    }
    return card;
}

SimCard::SimCard(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SimCard::~SimCard() {
    const Impl::Call call(*impl_);
    impl_->Release();
    // A connection that wrote starts a long kept log over, so the next
    // process has none of it to read; one that only read leaves the log as
    // it is and syncs nothing.
    if (impl_->wrote) {
        impl_->db.StartLogOver();
    } else {
        impl_->db.SkipCheckpointOnClose();
    }
}

void SimCard::ShareReads() {
    const Impl::Call call(*impl_);
    impl_->shareReads = true;
}

void SimCard::GroupWrites(std::uint32_t writesPerCommit, std::chrono::milliseconds idle) {
    const Impl::Call call(*impl_);
    if (impl_->groupLimit > 0) return;
    impl_->groupLimit = std::max<std::uint32_t>(writesPerCommit, 1);
    impl_->groupIdle = idle;
    impl_->idleCommit = std::thread([impl = impl_.get()] { impl->CommitWhenIdle(); });
}

void SimCard::ReadAfresh() {
    const Impl::Call call(*impl_);
    impl_->EndRead();
}

bool SimCard::Release() {
    const Impl::Call call(*impl_);
    return impl_->Release();
}

std::optional<CardState> SimCard::State() {
    const Impl::Call call(*impl_);
    return impl_->State();
}

bool SimCard::SetState(CardState state) {
    const Impl::Call call(*impl_);
    Impl::Write transaction(*impl_);
    Statement set(impl_->db, "UPDATE card SET state = ? WHERE id = 1", kReuse);
    return transaction.ok() && set.Bind(1, StateCode(state)).Run() && impl_->db.Changes() == 1 &&
           transaction.Commit();
}

std::optional<CardConfig> SimCard::Config() {
    const Impl::Call call(*impl_);
    return impl_->Config();
}

std::optional<std::uint32_t> SimCard::UsedCount() {
    const Impl::Call call(*impl_);
    if (!impl_->ReadScope()) return std::nullopt;
    Statement count(impl_->db,
                    "SELECT COUNT(*) FROM entry WHERE place BETWEEN 1 AND (SELECT places FROM card "
                    "WHERE id = 1)",
                    kReuse);
    if (!count.Step()) return std::nullopt;
    return static_cast<std::uint32_t>(count.Int(0));
}

WriteResult SimCard::Write(SimEntry& entry) {
    const Impl::Call call(*impl_);
    Impl::Write transaction(*impl_);
    if (!transaction.ok()) return WriteResult::kError;
    const auto config = impl_->Config();
    if (!config) return WriteResult::kError;
    if (entry.text.size() > config->maxText) return WriteResult::kTextTooLong;
    if (entry.address.size() > config->maxAddress) return WriteResult::kAddressTooLong;
    std::uint32_t place = entry.place;
    if (place == 0) {
        const auto free = impl_->FirstFreePlace();
        if (!free) return WriteResult::kError;
        if (*free > config->places) return WriteResult::kFull;
        place = *free;
    } else if (place > config->places) {
        return WriteResult::kBadPlace;
    }
    Statement put(
        impl_->db,
        "INSERT OR REPLACE INTO entry (place, text, address, address_type, numbering_plan)"
        " VALUES (?, ?, ?, ?, ?)",
        kReuse);
    put.Bind(1, std::int64_t{place})
        .BindBlob(2, Utf16Bytes(entry.text))
        .BindBlob(3, Utf16Bytes(entry.address))
        .Bind(4, std::int64_t{entry.addressType})
        .Bind(5, std::int64_t{entry.numberingPlan});
    if (!put.Run() || !transaction.Commit()) return WriteResult::kError;
    if (place == impl_->knownUsed + 1) impl_->knownUsed = place;
    entry.place = place;
    return WriteResult::kOk;
}

ReadResult SimCard::Read(std::uint32_t place, SimEntry& entry) {
    const Impl::Call call(*impl_);
    if (!impl_->ReadScope()) return ReadResult::kError;
    const auto config = impl_->Config();
    if (!config) return ReadResult::kError;
    if (place < 1 || place > config->places) return ReadResult::kBadPlace;
    return impl_->Read(place, entry);
}

bool SimCard::Delete(std::uint32_t place) {
    const Impl::Call call(*impl_);
    // An empty place is answered by a transaction that changed nothing and
    // is taken back: nothing is written.
    Impl::Write transaction(*impl_);
    Statement remove(impl_->db, "DELETE FROM entry WHERE place = ?", kReuse);
    if (!transaction.ok() || !remove.Bind(1, std::int64_t{place}).Run() || impl_->db.Changes() != 1)
        return false;
    impl_->PlaceFreed(place);
    return transaction.Commit();
}

bool SimCard::Clear() {
    const Impl::Call call(*impl_);
    Impl::Write transaction(*impl_);
    Statement clear(impl_->db, "DELETE FROM entry");
    if (!transaction.ok() || !clear.Run()) return false;
    impl_->knownUsed = 0;
    return transaction.Commit();
}

std::optional<std::vector<SimEntry>> SimCard::Entries() {
    const Impl::Call call(*impl_);
    if (!impl_->ReadScope()) return std::nullopt;
    if (impl_->readHeld && impl_->heldEntries) return impl_->heldEntries;
    return impl_->AllEntries();
}

}  // namespace handheld::sim
