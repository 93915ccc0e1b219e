// The status key HKLM "\SOFTWARE\KelvoAssistant": the only way the agent
// tells the desktop program how a job goes. The order of the writes is the
// protocol, so every change of state goes straight to the key, one value at
// a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "kelvo/base/agent_exchange.h"

namespace handheld {
class Registry;
}

namespace kelvo::agent {

class StatusKey {
public:
    virtual ~StatusKey() = default;
    // One REG_DWORD value. Failures are not reported: the desktop simply
    // sees no change.
    virtual void Write(std::u16string_view name, std::uint32_t value) = 0;
    virtual void Flush() = 0;
};

// The status key of the handheld's registry, opened (or created) once and
// kept open for the job, its running count paced (PacedStatusKey). When it
// can be neither opened nor created, every write does nothing.
std::unique_ptr<StatusKey> OpenStatusKey(handheld::Registry& registry);

// Start of a job's progress: "TotalItem", "CurItem" = 0, then the job flag
// = 1, in this order, then a flush.
void BeginProgress(StatusKey& key, std::u16string_view jobFlag, std::uint32_t total);

// The running count of contacts handled, published as "CurItem".
class Progress {
public:
    explicit Progress(StatusKey& key) : key_(key) {}
    void Advance() { key_.Write(base::kCurItem, ++count_); }
    std::uint32_t count() const { return count_; }

private:
    StatusKey& key_;
    std::uint32_t count_ = 0;
};

}  // namespace kelvo::agent
