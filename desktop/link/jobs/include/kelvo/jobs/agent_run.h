// RunAgentAndWait: the exchange with the agent through the status key that
// the backup and the restore job share.
#pragma once

#include <kelvo/jobs/device_link.h>
#include <kelvo/jobs/job_timing.h>
#include <kelvo/link/job_progress.h>

#include <string_view>

namespace kelvo::jobs {

enum class AgentRunResult { Finished, Cancelled, Failed };

// Resets the status values, starts the agent with `command` and follows it
// until `flag` reads 2, moving the bar to the highest percentage seen.
// Failed also when the status values stop changing for timing.stallLimit.
AgentRunResult RunAgentAndWait(link::JobProgress& progress, IDeviceLink& device,
                               std::u16string_view flag, std::u16string_view command,
                               const JobTiming& timing = {});

}  // namespace kelvo::jobs
