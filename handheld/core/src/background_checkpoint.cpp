#include "handheld/core/background_checkpoint.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace handheld::sql {
namespace {

// SQLite's own limit for its automatic checkpoints, in log frames (pages).
constexpr int kLogFramesPerCheckpoint = 1000;
// The log starts over only when a write begins with all of it copied, which
// a thread copying behind a busy writer seldom sees: past this size the
// writer waits for the thread and copies the rest itself, so that the log
// starts over at its next write.
constexpr int kLogFramesCopiedByTheWriter = 4 * kLogFramesPerCheckpoint;

int Checkpoint(sqlite3* db, const char* schema) {
    // Passive: copies what no reader still needs and waits for no lock.
    return sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace

BackgroundCheckpoint::BackgroundCheckpoint(Database& writer) : writer_(writer) {
    const char* file = sqlite3_db_filename(writer_.get(), "main");
    if (file == nullptr || *file == '\0') return;  // in memory: no log to checkpoint
    own_ = Database::Open(file, false);
    if (!own_) return;
    sqlite3_wal_hook(writer_.get(), &BackgroundCheckpoint::OnCommit, this);
    thread_ = std::thread(&BackgroundCheckpoint::Run, this);
}

BackgroundCheckpoint::~BackgroundCheckpoint() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // Also takes our hook off the connection.
    sqlite3_wal_autocheckpoint(writer_.get(), kLogFramesPerCheckpoint);
}

int BackgroundCheckpoint::checkpoints() const {
    std::lock_guard lock(mutex_);
    return checkpoints_;
}

int BackgroundCheckpoint::OnCommit(void* self, sqlite3* db, const char* schema, int logFrames) {
    auto& it = *static_cast<BackgroundCheckpoint*>(self);
    // Only the writer's commits read and set these.
    const int grown = logFrames - std::exchange(it.logFramesSeen_, logFrames);
    if (logFrames < kLogFramesCopiedByTheWriter) it.writerWaitsAt_ = 0;
    // A commit that grew the log past the writer's limit by itself (a
    // store emptied at once) is the thread's to copy: the writer goes on,
    // and copies what is left only once the log has grown by SQLite's limit
    // more.
    if (logFrames >= kLogFramesCopiedByTheWriter && grown >= kLogFramesPerCheckpoint &&
        it.writerWaitsAt_ == 0) {
        it.writerWaitsAt_ = logFrames + kLogFramesPerCheckpoint;
        {
            std::lock_guard lock(it.mutex_);
            it.due_ = true;
        }
        it.wake_.notify_all();
        return SQLITE_OK;
    }
    if (logFrames >= std::max(kLogFramesCopiedByTheWriter, it.writerWaitsAt_)) {
        it.writerWaitsAt_ = 0;
        std::unique_lock lock(it.mutex_);
        it.wake_.wait(lock, [&it] { return !it.copying_; });
        it.due_ = false;
        // The thread starts no checkpoint while we hold the lock.
        Checkpoint(db, schema);
    } else if (logFrames >= kLogFramesPerCheckpoint) {
        {
            std::lock_guard lock(it.mutex_);
            it.due_ = true;
        }
        it.wake_.notify_all();
    }
    return SQLITE_OK;
}

void BackgroundCheckpoint::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return due_ || stop_; });
        if (stop_) return;
        due_ = false;
        copying_ = true;
        ++checkpoints_;
        lock.unlock();
        // What it leaves, the next one (or the writer's close) copies.
        Checkpoint(own_->get(), "main");
        lock.lock();
        copying_ = false;
        wake_.notify_all();
    }
}

}  // namespace handheld::sql
