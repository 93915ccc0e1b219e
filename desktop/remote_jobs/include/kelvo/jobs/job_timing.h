// How often the jobs poll and how long they wait. The defaults are the
// program's; tests pass short ones.
#pragma once

#include <chrono>

namespace kelvo::jobs {

struct JobTiming {
    // Between two readings of the status key.
    std::chrono::milliseconds poll{200};
    // An agent whose status values have not changed for this long has failed
    // (it died, or hangs), so no job waits for ever.
    std::chrono::milliseconds stallLimit{60'000};
    // A restore file the handheld keeps busy is tried again this many times,
    // this far apart.
    int createRetries = 100;
    std::chrono::milliseconds createRetryPause{1'000};
    // An agent that has just finished its job is gone within moments; a new
    // job waits this long for it before it is refused as busy.
    std::chrono::milliseconds busyGrace{2'000};
};

}  // namespace kelvo::jobs
