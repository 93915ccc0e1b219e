// A connection's write-ahead log copied into the database file by a thread
// of its own while the connection writes, and by the connection itself again
// once that thread is gone. Each test watches the database file, where only
// checkpointed pages land.
#include "handheld/core/background_checkpoint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "test_handheld.h"

namespace handheld::sql {
namespace {

// Past SQLite's automatic checkpoint limit of 1,000 log pages.
constexpr int kRows = 1500;
constexpr int kRowsPerCommit = 50;
constexpr std::uintmax_t kCheckpointedBytes = 1000u * 4096u;

class BackgroundCheckpointTest : public handheld::testing::HandheldTest {
protected:
    void SetUp() override {
        HandheldTest::SetUp();
        file_ = dir_ / "logged.db";
        log_ = dir_ / "logged.db-wal";
        auto opened = Database::Open(file_, true);
        ASSERT_TRUE(opened);
        writer_ = std::move(*opened);
        ASSERT_TRUE(writer_.Exec("CREATE TABLE t (n INTEGER PRIMARY KEY, page BLOB NOT NULL)"));
    }
    // About a page per row, committed in small transactions as a grouped
    // writer commits; the log's largest size along the way.
    std::uintmax_t WritePages(int rows = kRows) {
        const std::vector<std::uint8_t> page(4000, 0x5a);
        std::uintmax_t largestLog = 0;
        for (int n = 0; n < rows;) {
            Transaction commit(writer_);
            EXPECT_TRUE(commit.ok());
            for (int i = 0; i < kRowsPerCommit; ++i, ++n) {
                Statement insert(writer_, "INSERT INTO t (n, page) VALUES (?, ?)", kReuse);
                EXPECT_TRUE(insert.Bind(1, n).BindBlob(2, page).Run());
            }
            EXPECT_TRUE(commit.Commit());
            largestLog = std::max(largestLog, std::filesystem::file_size(log_));
        }
        return largestLog;
    }
    std::uintmax_t FileBytes() const { return std::filesystem::file_size(file_); }
    std::int64_t Rows() {
        Statement count(writer_, "SELECT COUNT(*) FROM t");
        return count.Step() ? count.Int(0) : -1;
    }

    std::filesystem::path file_;
    std::filesystem::path log_;
    Database writer_;
};

TEST_F(BackgroundCheckpointTest, ItsThreadCopiesTheLogWhileTheWriterGoesOn) {
    BackgroundCheckpoint checkpoint(writer_);
    ASSERT_TRUE(checkpoint.running());
    WritePages();
    // The thread's checkpoint is its own: wait for it, a few seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FileBytes() < kCheckpointedBytes && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(FileBytes(), kCheckpointedBytes);
    EXPECT_GE(checkpoint.checkpoints(), 1);
    EXPECT_EQ(Rows(), kRows);
}

TEST_F(BackgroundCheckpointTest, ALongRunKeepsTheLogSmall) {
    BackgroundCheckpoint checkpoint(writer_);
    // Eight times the rows the log would hold before the writer copies it;
    // a log that never started over would end near 12,000 pages.
    const std::uintmax_t largest = WritePages(8 * kRows);
    EXPECT_LE(largest, std::uintmax_t{5000} * (4096 + 24)) << "log pages of 4 KiB, 24-byte headers";
    EXPECT_EQ(Rows(), 8 * kRows);
}

// One commit that grows the log past the writer's limit by itself (a store
// emptied at once) is copied by the thread while the writer goes on; the
// writer copies what is left once the log has grown by SQLite's limit more,
// and the log starts over.
TEST_F(BackgroundCheckpointTest, OneLongCommitIsCopiedBehindTheWriterAndTheLogStaysBounded) {
    BackgroundCheckpoint checkpoint(writer_);
    const std::vector<std::uint8_t> page(4000, 0x3c);
    {
        Transaction commit(writer_);
        ASSERT_TRUE(commit.ok());
        for (int n = 0; n < 4500; ++n) {
            Statement insert(writer_, "INSERT INTO t (n, page) VALUES (?, ?)", kReuse);
            ASSERT_TRUE(insert.Bind(1, -1 - n).BindBlob(2, page).Run());
        }
        ASSERT_TRUE(commit.Commit());
    }
    // The thread, not the commit, copies it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (checkpoint.checkpoints() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(checkpoint.checkpoints(), 1);
    const std::uintmax_t largest = WritePages(4 * kRows);
    EXPECT_LE(largest, std::uintmax_t{5700} * (4096 + 24)) << "log pages of 4 KiB, 24-byte headers";
    EXPECT_GE(FileBytes(), std::uintmax_t{4500} * 4096) << "the long commit was copied";
    EXPECT_EQ(Rows(), 4500 + 4 * kRows);
}

TEST_F(BackgroundCheckpointTest, OnceItIsGoneTheWriterCheckpointsInItsOwnCommits) {
    { BackgroundCheckpoint checkpoint(writer_); }
    WritePages();
    // No waiting: the commit that crossed the limit copied the log itself.
    EXPECT_GE(FileBytes(), kCheckpointedBytes);
    EXPECT_EQ(Rows(), kRows);
}

// A log kept when the file closes is read again, whole, by the next
// connection to open the file, unless it was started over before.
TEST_F(BackgroundCheckpointTest, AKeptLogStartedOverLeavesTheNextConnectionOnePageToRead) {
    for (const bool startOver : {false, true}) {
        ASSERT_TRUE(writer_.KeepLogOnClose());
        ASSERT_TRUE(writer_.Exec("DELETE FROM t"));
        WritePages(200);
        if (startOver) {
            ASSERT_TRUE(writer_.StartLogOver());
        }
        writer_ = Database();
        EXPECT_TRUE(std::filesystem::exists(log_)) << startOver;
        auto reopened = Database::Open(file_, false);
        ASSERT_TRUE(reopened);
        int logFrames = -1;
        int copied = -1;
        ASSERT_EQ(sqlite3_wal_checkpoint_v2(reopened->get(), "main", SQLITE_CHECKPOINT_PASSIVE,
                                            &logFrames, &copied),
                  SQLITE_OK);
        if (startOver) {
            EXPECT_LE(logFrames, 1);
        } else {
            EXPECT_GE(logFrames, 200);
        }
        writer_ = std::move(*reopened);
        EXPECT_EQ(Rows(), 200) << startOver;
    }
}

}  // namespace
}  // namespace handheld::sql
