// The pauses between two readings of the status key while an agent runs.
// An agent is often done within a few milliseconds, so the first readings
// come soon after its start and then less often, until the steady interval:
// on a real handheld every reading is a round trip over the cable.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace kelvo::jobs {

class PollSchedule {
public:
    // The first pauses, before the steady one; none is longer than `steady`.
    static constexpr std::array<std::chrono::milliseconds, 4> kFirstPauses{
        std::chrono::milliseconds(10), std::chrono::milliseconds(20), std::chrono::milliseconds(50),
        std::chrono::milliseconds(100)};

    explicit PollSchedule(std::chrono::milliseconds steady) : steady_(steady) {}

    // The pause before the next reading.
    std::chrono::milliseconds Next();

private:
    std::chrono::milliseconds steady_;
    std::size_t taken_ = 0;
};

}  // namespace kelvo::jobs
