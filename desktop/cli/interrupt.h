// Ctrl+C while a job runs: noted, not acted on, so the job can stop at its
// own check points and leave nothing half done. The previous handling is
// put back when the watch goes.
#pragma once

#include <signal.h>

namespace kelvo::cli {

class InterruptWatch {
public:
    InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
    ~InterruptWatch();

    // True once SIGINT or SIGTERM arrived since the watch began.
    bool Interrupted() const;
    // The signal that came first (SIGINT or SIGTERM); 0 before any.
    int Signal() const;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

}  // namespace kelvo::cli
