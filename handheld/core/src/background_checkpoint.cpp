#include "handheld/core/background_checkpoint.h"

#include <sqlite3.h>

namespace handheld::sql {
namespace {

// SQLite's own limit for its automatic checkpoints, in log frames (pages).
constexpr int kLogFramesPerCheckpoint = 1000;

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
    wake_.notify_one();
    thread_.join();
    // Also takes our hook off the connection.
    sqlite3_wal_autocheckpoint(writer_.get(), kLogFramesPerCheckpoint);
}

int BackgroundCheckpoint::checkpoints() const {
    std::lock_guard lock(mutex_);
    return checkpoints_;
}

int BackgroundCheckpoint::OnCommit(void* self, sqlite3* /*db*/, const char* /*schema*/,
                                   int logFrames) {
    if (logFrames >= kLogFramesPerCheckpoint) {
        auto* checkpoint = static_cast<BackgroundCheckpoint*>(self);
        {
            std::lock_guard lock(checkpoint->mutex_);
            checkpoint->due_ = true;
        }
        checkpoint->wake_.notify_one();
    }
    return SQLITE_OK;
}

void BackgroundCheckpoint::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return due_ || stop_; });
        if (stop_) return;
        due_ = false;
        ++checkpoints_;
        lock.unlock();
        // Passive: copies what no reader still needs and never waits for a
        // lock; what it leaves, the next one (or the writer's close) copies.
        sqlite3_wal_checkpoint_v2(own_->get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr);
        lock.lock();
    }
}

}  // namespace handheld::sql
