// Whether the handheld is free for a new job: no agent of ours is running
// one there. Every job asks before it writes anything to the handheld, as
// a second job would take the first one's files and status values.
#pragma once

#include <kelvo/jobs/device_link.h>
#include <kelvo/jobs/job_timing.h>
#include <kelvo/link/job_outcome.h>

#include <optional>

namespace kelvo::jobs {

// The job a live agent runs, with its start when the status key names that
// agent; none when the handheld is free (or its processes cannot be
// listed, which the job's next call will show). An agent that is just
// ending gets timing.busyGrace to go.
std::optional<link::RunningJob> FindRunningJob(IDeviceLink& device, const JobTiming& timing = {});

}  // namespace kelvo::jobs
