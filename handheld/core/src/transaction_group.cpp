/*
 * Keeps one SQLite transaction open across several reads or writes so that many writes share a
 * commit. BeginWrite opens it, each Write works inside it and adds to writes_ when committed, and
 * CommitIfDue or Release ends it. held_ records which kind of transaction is open.
 */
#include "handheld/core/transaction_group.h"

#include <sqlite3.h>

namespace handheld::sql {

// A count of 0 becomes 1.
TransactionGroup::TransactionGroup(Database& db, std::uint32_t writesPerCommit)
    : db_(db), writesPerCommit_(writesPerCommit == 0 ? 1 : writesPerCommit) {}

TransactionGroup::~TransactionGroup() { Release(); }

bool TransactionGroup::Run(const char* sql) {
    Statement control(db_, sql, kReuse);
    return control.Run();
}

bool TransactionGroup::Read() {
    if (held_ != Held::Nothing) return true;
    // A deferred BEGIN takes its snapshot at the first read and keeps it.
    if (!Run("BEGIN")) return false;
    held_ = Held::Read;
    return true;
}

bool TransactionGroup::Release() {
    // The state is cleared before COMMIT, so the group counts as idle whatever the outcome.
    const Held held = held_;
    held_ = Held::Nothing;
    writes_ = 0;
    if (held == Held::Nothing) return true;
    if (Run("COMMIT")) return true;
    // SQLite may have ended it by itself (disk full, I/O error).
    if (sqlite3_get_autocommit(db_.get()) == 0) Run("ROLLBACK");
    // A failed end costs a read nothing, but after writes the caller must learn that they are
    // lost.
    return held == Held::Read;
}

bool TransactionGroup::CommitIfDue() { return !Due() || Release(); }

bool TransactionGroup::BeginWrite() {
    // A read snapshot is ended, not upgraded: in WAL mode SQLite refuses the upgrade once another
    // connection has committed.
    if (held_ == Held::Read) Release();
    if (held_ == Held::Nothing) {
        // IMMEDIATE: the write lock now, so no write inside fails for want of it.
        if (!Run("BEGIN IMMEDIATE")) return false;
        held_ = Held::Write;
    }
    return true;
}

TransactionGroup::Write::Write(TransactionGroup& group) : group_(group) {
    open_ = group_.BeginWrite() && group_.Run("SAVEPOINT group_write");
}

// A single SQL statement is atomic by itself, so it needs no savepoint.
TransactionGroup::Write::Write(TransactionGroup& group, OneStatement)
    : group_(group), savepoint_(false) {
    open_ = group_.BeginWrite();
}

TransactionGroup::Write::~Write() {
    if (!open_ || !savepoint_) return;
    // ROLLBACK TO undoes the work but leaves the savepoint on the stack; RELEASE removes it.
    group_.Run("ROLLBACK TO group_write");
    group_.Run("RELEASE group_write");
}

bool TransactionGroup::Write::Commit(std::uint32_t writes) {
    if (!open_) return false;
    open_ = false;
    if (savepoint_ && !group_.Run("RELEASE group_write")) {
        group_.Run("ROLLBACK TO group_write");
        group_.Run("RELEASE group_write");
        return false;
    }
    group_.writes_ += writes;
    return true;
}

ScopedWrite::ScopedWrite(Database& db, TransactionGroup* group, OneStatement) {
    if (group != nullptr) {
        grouped_.emplace(*group, kOneStatement);
    } else {
        own_.emplace(db);
    }
}

ScopedWrite::ScopedWrite(Database& db, TransactionGroup* group) {
    if (group != nullptr) {
        grouped_.emplace(*group);
    } else {
        own_.emplace(db);
    }
}

}  // namespace handheld::sql
