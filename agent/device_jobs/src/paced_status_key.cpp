#include "kelvo/agent/paced_status_key.h"

namespace kelvo::agent {

PacedStatusKey::PacedStatusKey(std::unique_ptr<StatusKey> key, std::chrono::milliseconds interval)
    : key_(std::move(key)), interval_(interval), publisher_([this] { Publish(); }) {}

PacedStatusKey::~PacedStatusKey() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    publisher_.join();
    const std::lock_guard lock(mutex_);
    WritePendingLocked();
}

void PacedStatusKey::Write(std::u16string_view name, std::uint32_t value) {
    std::unique_lock lock(mutex_);
    if (name == base::kCurItem) {
        const bool wasPending = pending_.has_value();
        pending_ = value;
        lock.unlock();
        // Only the first count of an interval wakes the publisher.
        if (!wasPending) wake_.notify_one();
        return;
    }
    WritePendingLocked();
    WriteChangedLocked(name, value);
}

void PacedStatusKey::Flush() {
    const std::lock_guard lock(mutex_);
    WritePendingLocked();
    key_->Flush();
}

// The writes are made with the mutex held, so one from the publisher can
// never land after a later one of the job's.
void PacedStatusKey::WritePendingLocked() {
    if (!pending_) return;
    WriteChangedLocked(base::kCurItem, *pending_);
    pending_.reset();
}

void PacedStatusKey::WriteChangedLocked(std::u16string_view name, std::uint32_t value) {
    for (auto& [writtenName, writtenValue] : written_) {
        if (writtenName != name) continue;
        if (writtenValue == value) return;
        writtenValue = value;
        key_->Write(name, value);
        return;
    }
    written_.emplace_back(name, value);
    key_->Write(name, value);
}

void PacedStatusKey::Publish() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
        if (stopping_) return;
        // Counts that come meanwhile replace this one; the last is written.
        wake_.wait_for(lock, interval_, [this] { return stopping_; });
        if (stopping_) return;
        WritePendingLocked();
    }
}

}  // namespace kelvo::agent
