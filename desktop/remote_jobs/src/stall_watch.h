// Tells an agent that has stopped from one that works: the status values
// it writes change while it works. Time is counted in the pauses between
// readings, so the limit is at least the time the values stood still.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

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

private:
    std::chrono::milliseconds limit_;
    std::array<std::uint32_t, 3> last_{0, 0, 0};
    std::chrono::milliseconds still_{0};
};

}  // namespace kelvo::jobs
