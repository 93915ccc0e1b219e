// Tells an agent that has stopped from one that works: the status values
// it writes change while it works. Time is counted in the pauses between
// readings, so the limit is at least the time the values stood still.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace kelvo::jobs {

class StallWatch {
public:
    explicit StallWatch(std::chrono::milliseconds limit) : limit_(limit) {}

    // One reading after a pause of `pause`; true once the values have stood
    // still for the limit.
    bool Stalled(const std::array<std::uint32_t, 3>& values, std::chrono::milliseconds pause) {
        if (values != last_) {
            last_ = values;
            still_ = std::chrono::milliseconds::zero();
            return false;
        }
        still_ += std::max(pause, std::chrono::milliseconds(1));
        return still_ >= limit_;
    }

    // How long the values have stood still.
    std::chrono::milliseconds still() const { return still_; }

private:
    std::chrono::milliseconds limit_;
    std::array<std::uint32_t, 3> last_{0, 0, 0};
    std::chrono::milliseconds still_{0};
};

// The stall watch of one agent's job, which also looks for the agent among
// the handheld's live processes once a second while its values stand
// still: an agent that died (killed, crashed) writes nothing ever again,
// and its job ends at once instead of at the stall limit.
template <typename Device>
class AgentWatch {
public:
    static constexpr std::chrono::milliseconds kLookEvery{1000};

    AgentWatch(Device& device, std::uint32_t agent, std::chrono::milliseconds limit)
        : device_(device), agent_(agent), watch_(limit) {}

    // True once the values stood still for the limit, or the agent is gone;
    // the caller reads the job flag once more before it gives up, as the
    // agent may have ended right after its last write.
    bool Stopped(const std::array<std::uint32_t, 3>& values, std::chrono::milliseconds pause) {
        if (watch_.Stalled(values, pause)) return true;
        if (watch_.still() < nextLook_) {
            if (watch_.still() == std::chrono::milliseconds::zero()) nextLook_ = kLookEvery;
            return false;
        }
        nextLook_ = watch_.still() + kLookEvery;
        return device_.AgentAlive(agent_) == std::optional<bool>(false);
    }

private:
    Device& device_;
    std::uint32_t agent_;
    StallWatch watch_;
    std::chrono::milliseconds nextLook_{kLookEvery};
};

}  // namespace kelvo::jobs
