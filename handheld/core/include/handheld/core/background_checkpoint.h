// Checkpoints a connection's write-ahead log on a thread of its own while a
// long run of writes goes on, so that the writer never waits for the disk
// to flush: SQLite would otherwise copy the log into the database, and sync
// both, inside whichever commit crosses the log's limit. The thread has a
// connection of its own and checkpoints passively (it never blocks the
// writer or a reader); the writer's commits wake it. Now and then, when the
// log has grown to a few times SQLite's limit, the writer waits for the
// thread and copies what is left itself, so that the log starts over (after
// one commit that long by itself, only once the log has grown a limit more). Destroying it gives
// the connection back its automatic checkpoints, whose last one runs when the connection closes.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "handheld/core/sqlite.h"

namespace handheld::sql {

class BackgroundCheckpoint {
public:
    // Takes over the checkpoints of `writer`, which must outlive it. When a
    // second connection to its file cannot be opened, the writer keeps
    // checkpointing by itself.
    explicit BackgroundCheckpoint(Database& writer);
    ~BackgroundCheckpoint();
    BackgroundCheckpoint(const BackgroundCheckpoint&) = delete;
    BackgroundCheckpoint& operator=(const BackgroundCheckpoint&) = delete;

    bool running() const { return thread_.joinable(); }
    // Checkpoints begun so far (for tests).
    int checkpoints() const;

private:
    static int OnCommit(void* self, sqlite3* db, const char* schema, int logFrames);
    void Run();

    Database& writer_;
    std::optional<Database> own_;
    mutable std::mutex mutex_;
    // Wakes the thread when a checkpoint is due, and the writer when the
    // thread's checkpoint is done.
    std::condition_variable wake_;
    bool due_ = false;
    bool copying_ = false;  // the thread checkpoints
    bool stop_ = false;
    int checkpoints_ = 0;
    // The writer's own: the log's size at its last commit, and the size at
    // which it copies a log the thread was handed in one piece (0: none).
    int logFramesSeen_ = 0;
    int writerWaitsAt_ = 0;
    std::thread thread_;
};

}  // namespace handheld::sql
