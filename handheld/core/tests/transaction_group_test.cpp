// Grouped transactions: one snapshot for a run of reads, writes committed a
// group at a time, and a write that fails taken back alone; another
// connection sees only what was committed.
#include "handheld/core/transaction_group.h"

#include <gtest/gtest.h>

#include "test_handheld.h"

namespace handheld::sql {
namespace {

class TransactionGroupTest : public handheld::testing::HandheldTest {
protected:
    void SetUp() override {
        HandheldTest::SetUp();
        file_ = dir_ / "grouped.db";
        ASSERT_TRUE(Open(mine_));
        ASSERT_TRUE(mine_.Exec("CREATE TABLE t (n INTEGER UNIQUE NOT NULL)"));
        ASSERT_TRUE(Open(other_));
    }
    bool Open(Database& db) {
        auto opened = Database::Open(file_, true);
        if (!opened) return false;
        db = std::move(*opened);
        return true;
    }
    static std::int64_t Rows(Database& db) {
        Statement count(db, "SELECT COUNT(*) FROM t");
        return count.Step() ? count.Int(0) : -1;
    }
    static bool Insert(Database& db, std::int64_t n) {
        Statement insert(db, "INSERT INTO t (n) VALUES (?)");
        return insert.Bind(1, n).Run();
    }
    // One grouped write of `n`, or of `n` and then a duplicate of `n`, which
    // fails half-way.
    static bool GroupedInsert(TransactionGroup& group, Database& db, std::int64_t n,
                              bool failHalfWay = false) {
        TransactionGroup::Write write(group);
        if (!write.ok() || !Insert(db, n)) return false;
        if (failHalfWay && !Insert(db, n)) return false;
        return write.Commit();
    }

    std::filesystem::path file_;
    Database mine_;
    Database other_;
};

TEST_F(TransactionGroupTest, ReadsShareOneSnapshotUntilReleased) {
    TransactionGroup group(mine_, 10);
    ASSERT_TRUE(group.Read());
    EXPECT_EQ(Rows(mine_), 0);
    ASSERT_TRUE(Insert(other_, 1));
    EXPECT_EQ(Rows(mine_), 0) << "the walk's snapshot";
    ASSERT_TRUE(group.Release());
    ASSERT_TRUE(group.Read());
    EXPECT_EQ(Rows(mine_), 1);
}

TEST_F(TransactionGroupTest, WritesAreSeenElsewhereAGroupAtATime) {
    {
        TransactionGroup group(mine_, 3);
        std::vector<std::int64_t> seen;
        for (std::int64_t n = 1; n <= 7; ++n) {
            ASSERT_TRUE(GroupedInsert(group, mine_, n));
            ASSERT_TRUE(group.CommitIfDue());
            seen.push_back(Rows(other_));
        }
        EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 0, 3, 3, 3, 6, 6}));
        EXPECT_EQ(Rows(mine_), 7) << "its own writes are seen at once";
        ASSERT_TRUE(group.Read());  // reading does not end the write group
        EXPECT_EQ(Rows(other_), 6);
    }
    EXPECT_EQ(Rows(other_), 7) << "the group's end commits the rest";
}

// Only the user knows where its work is whole: past the count, writes stay
// held until it says so.
TEST_F(TransactionGroupTest, AGroupIsCommittedOnlyWhereItsUserSays) {
    TransactionGroup group(mine_, 2);
    for (std::int64_t n = 1; n <= 5; ++n) ASSERT_TRUE(GroupedInsert(group, mine_, n));
    EXPECT_EQ(Rows(other_), 0);
    EXPECT_TRUE(group.Due());
    ASSERT_TRUE(group.CommitIfDue());
    EXPECT_EQ(Rows(other_), 5);
    EXPECT_FALSE(group.Due());
    ASSERT_TRUE(GroupedInsert(group, mine_, 6));
    ASSERT_TRUE(group.CommitIfDue());
    EXPECT_EQ(Rows(other_), 5) << "one write is not yet due";
}

TEST_F(TransactionGroupTest, AWriteThatFailsHalfWayTakesBackOnlyItself) {
    TransactionGroup group(mine_, 100);
    ASSERT_TRUE(GroupedInsert(group, mine_, 1));
    EXPECT_FALSE(GroupedInsert(group, mine_, 2, true));
    ASSERT_TRUE(GroupedInsert(group, mine_, 3));
    ASSERT_TRUE(group.Release());
    Statement all(other_, "SELECT n FROM t ORDER BY n");
    std::vector<std::int64_t> rows;
    while (all.Step()) rows.push_back(all.Int(0));
    EXPECT_EQ(rows, (std::vector<std::int64_t>{1, 3}));
}

// A write of one statement has no savepoint of its own; the statement,
// failing after its first row, still takes back only itself.
TEST_F(TransactionGroupTest, AOneStatementWriteThatFailsTakesBackOnlyItself) {
    TransactionGroup group(mine_, 100);
    ASSERT_TRUE(GroupedInsert(group, mine_, 1));
    const auto insertTwice = [&](std::int64_t n, std::int64_t second) {
        TransactionGroup::Write write(group, kOneStatement);
        Statement insert(mine_, "INSERT INTO t (n) VALUES (?), (?)");
        return write.ok() && insert.Bind(1, n).Bind(2, second).Run() && write.Commit();
    };
    EXPECT_FALSE(insertTwice(2, 2));
    EXPECT_TRUE(insertTwice(3, 4));
    ASSERT_TRUE(group.Release());
    Statement all(other_, "SELECT n FROM t ORDER BY n");
    std::vector<std::int64_t> rows;
    while (all.Step()) rows.push_back(all.Int(0));
    EXPECT_EQ(rows, (std::vector<std::int64_t>{1, 3, 4}));
}

}  // namespace
}  // namespace handheld::sql
