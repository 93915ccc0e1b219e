// A status key whose running count costs what the platform's does.
//
// The platform keeps its registry in memory, so one write per contact is
// cheap there; here each is a database commit, worth more than the contact
// itself. The desktop program reads the key no more often than every few
// tens of milliseconds, so "CurItem" is published from a thread of its own
// at most once per interval, and never later than one interval after it
// changed. Every other value is a change of state and is written at once,
// after the latest count, so a reader in another process still sees the
// writes in protocol order: a final flag always stands behind the final
// count and "OddCount". A value is written only when it differs from what
// this key last wrote under its name: the desktop writes the key only
// before the agent starts and after it ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kelvo/agent/status_key.h"

namespace kelvo::agent {

class PacedStatusKey final : public StatusKey {
public:
    // A few times finer than the shortest pause between the desktop's readings.
    static constexpr std::chrono::milliseconds kInterval{5};

    explicit PacedStatusKey(std::unique_ptr<StatusKey> key,
                            std::chrono::milliseconds interval = kInterval);
    // Publishes the last count, if it is still pending, before it ends.
    ~PacedStatusKey() override;
    PacedStatusKey(const PacedStatusKey&) = delete;
    PacedStatusKey& operator=(const PacedStatusKey&) = delete;

    void Write(std::u16string_view name, std::uint32_t value) override;
    void Flush() override;

private:
    void Publish();
    void WritePendingLocked();
    void WriteChangedLocked(std::u16string_view name, std::uint32_t value);

    std::unique_ptr<StatusKey> key_;
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::uint32_t> pending_;  // a count not yet written
    // What was written under each name, the few of a job.
    std::vector<std::pair<std::u16string, std::uint32_t>> written_;
    bool stopping_ = false;
    std::thread publisher_;  // last: it starts once everything above is ready
};

}  // namespace kelvo::agent
