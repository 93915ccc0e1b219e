/*
 * Runs one job of the agent on the handheld and turns what the status key says into an outcome for
 * the PC. RunAgentAndWait clears the counts and the job flag, starts the agent, waits for the flag
 * to leave its start value and then follows the counts until the flag reads finished. The process
 * id from StartAgent ties the key's values to this run: RefusalOf and FinishedJobOutcome compare
 * it with ids the key holds. A Failed result comes with an outcome set on the progress, a
 * Cancelled one without.
 */
#include <kelvo/base/agent_exchange.h>
#include <kelvo/jobs/agent_run.h>
#include <kelvo/jobs/handheld_busy.h>
#include <kelvo/jobs/poll_schedule.h>
#include <kelvo/link/agent_deployment.h>

#include <algorithm>
#include <cstdint>

#include "link_handles.h"
#include "stall_watch.h"

namespace kelvo::jobs {
namespace {

// current × 100 / total as the agent's 32-bit counts give it, truncating.
std::int32_t Percent(std::int32_t current, std::int32_t total) {
    // The product needs 64 bits, as current × 100 leaves 32 bits once current passes 21,474,836.
    // The division truncates, so 2 of 3 gives 66. The caller must keep total above 0.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(current) * 100 / total);
}

link::JobOutcome BusyOutcome(IDeviceLink& device, const JobTiming& timing) {
    return link::JobOutcome::BusyWith(FindRunningJob(device, timing).value_or(link::RunningJob{}));
}

}  // namespace

// Nullopt means that this agent was not refused. A value that cannot be read counts as no refusal
// too, because an empty optional never equals an id.
std::optional<link::JobOutcome> RefusalOf(IDeviceLink& device, HKey key, std::uint32_t agent,
                                          const JobTiming& timing) {
    if (device.ReadDword(key, base::kRefusedProcess) != agent) return std::nullopt;
    return BusyOutcome(device, timing);
}

link::JobOutcome FinishedJobOutcome(IDeviceLink& device, HKey key, std::uint32_t agent,
                                    const JobTiming& timing) {
    // A finished flag does not prove that our agent set it. When the key names another process,
    // the result there is not ours, so the job is reported as busy instead.
    if (device.ReadDword(key, base::kAgentProcess) != agent) return BusyOutcome(device, timing);
    const std::optional<std::uint32_t> result = device.ReadDword(key, base::kJobResult);
    if (!result || *result != 0)
        return link::JobOutcome::AgentReported(static_cast<base::JobResult>(result.value_or(0)));
    return {};
}

bool StartAgent(IDeviceLink& device, std::u16string_view command, std::uint32_t* processId,
                const std::atomic<bool>* cancel) {
    // The first try takes the agent to be on the handheld already. Only when it fails with the
    // link still up is the agent ensured and the start tried once more.
    if (device.CreateProcess(link::kAgentDevicePath, command, processId)) return true;
    if (device.ConnectionLost() || !device.EnsureAgent(cancel)) return false;
    return device.CreateProcess(link::kAgentDevicePath, command, processId);
}

AgentRunResult LostOrFailed(link::JobProgress& progress, IDeviceLink& device, bool agentStarted) {
    if (device.ConnectionLost())
        progress.SetOutcome(link::JobOutcome::LinkLostAfter(agentStarted));
    else
        progress.SetOutcome(link::JobOutcome::Of(link::JobFailure::Other));
    return AgentRunResult::Failed;
}

AgentRunResult RunAgentAndWait(link::JobProgress& progress, IDeviceLink& device,
                               std::u16string_view flag, std::u16string_view command,
                               const JobTiming& timing) {
    LinkKey key(device, device.CreateKey(link::HKEY_LOCAL_MACHINE, base::kStatusKeyPath));
    if (!key.valid()) return LostOrFailed(progress, device, false);

    // A flag left at 2 by an earlier run would otherwise end this one before
    // the agent has written anything, so these writes must succeed.
    progress.SetItems(0, 0);
    if (!device.WriteDword(key.get(), base::kTotalItem, 0) ||
        !device.WriteDword(key.get(), base::kCurItem, 0) ||
        !device.WriteDword(key.get(), flag, base::kFlagNotStarted))
        return LostOrFailed(progress, device, false);

    std::int32_t highWater = 0;
    progress.SetBarPos(0);

    std::uint32_t agent = 0;
    if (!StartAgent(device, command, &agent, &progress.CancelFlag()))
        return LostOrFailed(progress, device, false);
    // An agent that found another's job running refused ours and said so.
    const auto refused = [&] {
        // Sets the outcome as well as answering, so a caller that gets true only has to return
        // Failed.
        const std::optional<link::JobOutcome> refusal = RefusalOf(device, key.get(), agent, timing);
        if (refusal) progress.SetOutcome(*refusal);
        return refusal.has_value();
    };
    const auto stalled = [&] {
        progress.SetOutcome(link::JobOutcome::Of(link::JobFailure::AgentStopped));
        return AgentRunResult::Failed;
    };

    // One schedule for both waits: an agent often begins and ends between
    // two of the first, short pauses. Each pause ends early when the job
    // flag moves, so the job ends as the agent does.
    PollSchedule schedule(timing.poll);
    AgentWatch watch(device, agent, timing.stallLimit);
    std::uint32_t flagValue = base::kFlagNotStarted;
    // Once more before a stopped agent's job is given up: it may have
    // written its last value just before it ended.
    const auto flagMoved = [&] {
        // An unreadable flag counts as not moved, which lets the stop stand.
        const std::optional<std::uint32_t> again = device.ReadDword(key.get(), flag);
        if (!again || *again == flagValue) return false;
        flagValue = *again;
        return true;
    };
    const auto pauseOnFlag = [&] {
        return device.AwaitChange(key.get(), flag, flagValue, schedule.Next());
    };
    // Wait for the agent to begin.
    while (!progress.IsCancelled()) {
        const std::chrono::milliseconds pause = pauseOnFlag();
        const std::optional<std::uint32_t> value = device.ReadDword(key.get(), flag);
        // The flag is the reading that decides: without it the run ends at once, as a job whose
        // agent had started.
        if (!value) return LostOrFailed(progress, device, true);
        flagValue = *value;
        if (refused()) return AgentRunResult::Failed;
        if (flagValue != base::kFlagNotStarted) break;
        // The counts are not read in this phase, so zeros stand in for them and only a change of
        // the flag shows life.
        if (watch.Stopped({flagValue, 0, 0}, pause)) {
            if (flagMoved()) break;
            return refused() ? AgentRunResult::Failed : stalled();
        }
    }

    // Follow its progress.
    if (flagValue != base::kFlagFinished) {
        std::uint32_t total = 0;
        std::uint32_t current = 0;
        while (!progress.IsCancelled()) {
            const std::chrono::milliseconds pause = pauseOnFlag();
            // A count that cannot be read keeps its last value, as it only feeds the display and
            // the stall watch.
            if (const auto value = device.ReadDword(key.get(), base::kTotalItem)) total = *value;
            if (const auto value = device.ReadDword(key.get(), base::kCurItem)) current = *value;
            const auto signedTotal = static_cast<std::int32_t>(total);
            const auto signedCurrent = static_cast<std::int32_t>(current);
            progress.SetItems(signedCurrent, signedTotal);
            if (signedTotal > 0) {
                // Keeps the bar from moving back when the total grows: 50 of 100 shows 50, and a
                // later 50 of 200 gives 25 but still shows 50.
                highWater = std::max(highWater, Percent(signedCurrent, signedTotal));
                progress.SetBarPos(std::clamp(highWater, 0, 100));
            }
            const std::optional<std::uint32_t> value = device.ReadDword(key.get(), flag);
            if (!value) return LostOrFailed(progress, device, true);
            flagValue = *value;
            if (flagValue == base::kFlagFinished) break;
            if (refused()) return AgentRunResult::Failed;
            if (watch.Stopped({flagValue, total, current}, pause)) {
                // A flag that moved to anything but finished does not save the job here, since the
                // agent has already been found stopped.
                if (flagMoved() && flagValue == base::kFlagFinished) break;
                return stalled();
            }
        }
    }

    // Cancelling leaves the loops for this point too, so the cancel check must come before the
    // result is read. A cancel seen here wins even if the agent has finished.
    progress.SetBarPos(100);
    if (progress.IsCancelled()) return AgentRunResult::Cancelled;
    const link::JobOutcome outcome = FinishedJobOutcome(device, key.get(), agent, timing);
    if (outcome.failed()) {
        progress.SetOutcome(outcome);
        return AgentRunResult::Failed;
    }
    // The report's counts, while this key is open: written before the flag.
    if (flag == base::kBackupFlag)
        progress.SetCutTexts(device.ReadDword(key.get(), base::kCutTexts).value_or(0));
    else if (flag == base::kRestoreFlag)
        progress.SetOddCount(
            static_cast<std::int32_t>(device.ReadDword(key.get(), base::kOddCount).value_or(0)));
    // The result can be ignored, because the next run resets the flag itself and does not start
    // the agent unless that write succeeds.
    device.WriteDword(key.get(), flag, base::kFlagNotStarted);
    return AgentRunResult::Finished;
}

}  // namespace kelvo::jobs
