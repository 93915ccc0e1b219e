/*
 * Hands out the pauses between polls: first those in kFirstPauses, capped at steady_, then steady_
 * itself.
 */
#include <kelvo/jobs/poll_schedule.h>

#include <algorithm>

namespace kelvo::jobs {

std::chrono::milliseconds PollSchedule::Next() {
    if (taken_ >= kFirstPauses.size()) return steady_;
    return std::min(kFirstPauses[taken_++], steady_);
}

}  // namespace kelvo::jobs
