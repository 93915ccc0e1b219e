// Groups one user's statements on a connection into few transactions, as
// the platform's stores group their work: reads share one read transaction
// (one snapshot) until Release() or a write; writes share one write
// transaction, committed by CommitIfDue() once it holds `writesPerCommit`
// writes, and at Release(). The destructor releases too. The user calls
// CommitIfDue() where its work is whole (between items), so other
// connections see only committed, whole states: a process killed mid-way
// leaves the groups committed before, a prefix of its work.
#pragma once

#include <cstdint>
#include <optional>

#include "handheld/core/sqlite.h"

namespace handheld::sql {

// Marks a write done by one statement.
struct OneStatement {};
inline constexpr OneStatement kOneStatement{};

class TransactionGroup {
public:
    TransactionGroup(Database& db, std::uint32_t writesPerCommit);
    ~TransactionGroup();
    TransactionGroup(const TransactionGroup&) = delete;
    TransactionGroup& operator=(const TransactionGroup&) = delete;

    // Before a read: a read transaction, or the write transaction, is open.
    bool Read();
    // Commits what is held; false when a write transaction's commit failed
    // (it is rolled back then). Statements still stepping must be reset first.
    bool Release();
    // Release() when the group holds `writesPerCommit` writes or more; true
    // when there was nothing due.
    bool CommitIfDue();
    bool Due() const { return held_ == Held::Write && writes_ >= writesPerCommit_; }
    // Counts a write its user holds back, to run it inside the group's write
    // transaction before the group next commits (a run of writes done at
    // once is cheaper). Only while the group holds its write transaction.
    void CountHeldBackWrite() {
        if (held_ == Held::Write) ++writes_;
    }
    bool HoldsWrite() const { return held_ == Held::Write; }

    // One write inside the group: under a savepoint of its own, so that a
    // write that fails half-way takes back only itself. Taken back unless
    // committed.
    class Write {
    public:
        explicit Write(TransactionGroup& group);
        // A write of one statement needs no savepoint: SQLite takes back a
        // statement that fails by itself.
        Write(TransactionGroup& group, OneStatement);
        ~Write();
        Write(const Write&) = delete;
        Write& operator=(const Write&) = delete;
        bool ok() const { return open_; }
        // Keeps the write in the group, counted as `writes` towards its
        // commit (0 for writes counted when they were held back); false
        // when that failed.
        bool Commit(std::uint32_t writes = 1);

    private:
        TransactionGroup& group_;
        bool open_ = false;
        bool savepoint_ = true;
    };

private:
    enum class Held { Nothing, Read, Write };
    bool Run(const char* sql);
    bool BeginWrite();

    Database& db_;
    std::uint32_t writesPerCommit_;
    std::uint32_t writes_ = 0;
    Held held_ = Held::Nothing;
};

// One write call's all-or-nothing: a write of `group` when there is one,
// otherwise a transaction of its own.
class ScopedWrite {
public:
    ScopedWrite(Database& db, TransactionGroup* group);
    ScopedWrite(Database& db, TransactionGroup* group, OneStatement);
    ScopedWrite(const ScopedWrite&) = delete;
    ScopedWrite& operator=(const ScopedWrite&) = delete;
    bool ok() const { return grouped_ ? grouped_->ok() : own_->ok(); }
    // `writes`: what the write counts towards the group's commit.
    bool Commit(std::uint32_t writes = 1) {
        return grouped_ ? grouped_->Commit(writes) : own_->Commit();
    }

private:
    std::optional<Transaction> own_;
    std::optional<TransactionGroup::Write> grouped_;
};

}  // namespace handheld::sql
