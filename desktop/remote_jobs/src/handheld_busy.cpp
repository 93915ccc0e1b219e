/*
 * Decides whether a new job may start on the handheld. BeginJob checks a claim kept from before,
 * else connects, takes the claim and then looks for an agent still at work; an empty result means
 * go ahead, anything else is the outcome to report. FindRunningJob recognises a job by the agent's
 * command line and gives it a grace period to end.
 */
#include <kelvo/base/agent_exchange.h>
#include <kelvo/jobs/handheld_busy.h>

#include "link_handles.h"

namespace kelvo::jobs {
namespace {

// The status key describes one agent, so its start time counts only when the process id stored
// there matches. An id that cannot be read compares unequal too and gives no start time.
std::optional<std::uint32_t> StartOf(IDeviceLink& device, std::uint32_t processId) {
    LinkKey key(device, device.OpenKey(link::HKEY_LOCAL_MACHINE, base::kStatusKeyPath));
    if (!key.valid() || device.ReadDword(key.get(), base::kAgentProcess) != processId)
        return std::nullopt;
    return device.ReadDword(key.get(), base::kJobStarted);
}

// Agents whose command line names no job are passed over; the first that names one is reported.
std::optional<link::RunningJob> JobAmong(IDeviceLink& device,
                                         const std::vector<link::CeProcess>& agents) {
    for (const link::CeProcess& agent : agents) {
        const std::optional<base::JobKind> kind = base::JobKindOfCommandLine(agent.commandLine);
        if (kind) return link::RunningJob{kind, StartOf(device, agent.processId)};
    }
    return std::nullopt;
}

}  // namespace

// An empty result means no job was seen, or that the process list could not be read.
std::optional<link::RunningJob> FindRunningJob(IDeviceLink& device, const JobTiming& timing) {
    std::chrono::milliseconds waited{0};
    for (;;) {
        const std::optional<std::vector<link::CeProcess>> agents =
            device.FindProcesses(base::kAgentImageName);
        if (!agents) return std::nullopt;
        std::optional<link::RunningJob> job = JobAmong(device, *agents);
        // With a grace of 500 ms and a poll of 200 ms it looks at 0, 200, 400 and 600 ms, and
        // reports a job still there at the fourth look.
        if (!job || waited >= timing.busyGrace) return job;
        device.Sleep(timing.poll);
        // A zero poll counts as 1 ms, or the grace would never run out.
        waited += timing.poll > std::chrono::milliseconds::zero() ? timing.poll
                                                                  : std::chrono::milliseconds(1);
    }
}

std::optional<link::JobOutcome> BeginJob(IDeviceLink& device, const JobTiming& timing) {
    switch (device.ClaimKept()) {
        case KeptClaim::Held:
            return std::nullopt;  // no other job could start since it was taken
        case KeptClaim::Lost:
            return link::JobOutcome::Of(link::JobFailure::NoDevice);
        case KeptClaim::None:
            break;
    }
    if (!device.ConnectDevice()) {
        if (device.HandheldBusy()) return link::JobOutcome::BusyWith({});
        return link::JobOutcome::Of(link::JobFailure::NoDevice);
    }
    switch (device.ClaimHandheld()) {
        case HandheldClaim::Taken:
            break;
        case HandheldClaim::Busy: {
            // The job that has it may not have started its agent yet; it is
            // named when it has, without waiting for it.
            JobTiming quick = timing;
            quick.busyGrace = std::chrono::milliseconds::zero();
            return link::JobOutcome::BusyWith(
                FindRunningJob(device, quick).value_or(link::RunningJob{}));
        }
        case HandheldClaim::Failed:
            return link::JobOutcome::Of(device.ConnectionLost() ? link::JobFailure::NoDevice
                                                                : link::JobFailure::HandheldFile);
    }
    // Having the claim does not show that no agent is running, so the processes are looked at as
    // well. The claim stays taken on this return; the caller releases it.
    if (const std::optional<link::RunningJob> running = FindRunningJob(device, timing))
        return link::JobOutcome::BusyWith(*running);
    return std::nullopt;
}

ClaimHold::ClaimHold(IDeviceLink& device) : device_(device) { device_.HoldClaim(true); }

ClaimHold::~ClaimHold() {
    device_.HoldClaim(false);
    device_.ReleaseHandheld();
}

}  // namespace kelvo::jobs
