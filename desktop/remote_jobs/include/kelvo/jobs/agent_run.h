// RunAgentAndWait: the exchange with the agent through the status key that
// the backup and the restore job share.
#pragma once

#include <kelvo/jobs/device_link.h>
#include <kelvo/jobs/job_timing.h>
#include <kelvo/link/job_progress.h>

#include <optional>
#include <string_view>

namespace kelvo::jobs {

enum class AgentRunResult { Finished, Cancelled, Failed };

// Resets the status values, starts the agent with `command` and follows it
// until `flag` reads 2, moving the bar to the highest percentage seen.
// Failed also when the status values stop changing for timing.stallLimit.
// Every Failed has recorded its outcome in `progress`: the link lost, the
// agent refused the job or reported a step that did not happen, or stopped.
// Finished records the agent's last count in `progress` (CutTexts after a
// backup, OddCount after a restore).
AgentRunResult RunAgentAndWait(link::JobProgress& progress, IDeviceLink& device,
                               std::u16string_view flag, std::u16string_view command,
                               const JobTiming& timing = {});

// Starts the agent with `command`. An image that another session took away
// between this job's check and the start (a `kelvo` that ends removes the
// agent it brought) is put back once.
bool StartAgent(IDeviceLink& device, std::u16string_view command, std::uint32_t* processId,
                const std::atomic<bool>* cancel);

// Busy when the agent `agent` we started refused its command because
// another job ran; none otherwise.
std::optional<link::JobOutcome> RefusalOf(IDeviceLink& device, HKey key, std::uint32_t agent,
                                          const JobTiming& timing);
// What the status values say once the job flag shows the end: Busy when
// the job that ended was another agent's, AgentFailed when ours reported a
// step that did not happen, no failure otherwise.
link::JobOutcome FinishedJobOutcome(IDeviceLink& device, HKey key, std::uint32_t agent,
                                    const JobTiming& timing);

// Records LinkLost when the handheld went away (`agentStarted`: after the
// agent was started), Other otherwise. Returns Failed.
AgentRunResult LostOrFailed(link::JobProgress& progress, IDeviceLink& device, bool agentStarted);

}  // namespace kelvo::jobs
