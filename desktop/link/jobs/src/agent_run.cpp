#include <kelvo/base/agent_exchange.h>
#include <kelvo/jobs/agent_run.h>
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
    // Widened to 64 bits because current * 100 leaves the 32-bit range from about 21.5 million on.
    // 3 of 7 gives 42. The total must not be 0, which the caller checks.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(current) * 100 / total);
}

}  // namespace

AgentRunResult RunAgentAndWait(link::JobProgress& progress, IDeviceLink& device,
                               std::u16string_view flag, std::u16string_view command,
                               const JobTiming& timing) {
    LinkKey key(device, device.CreateKey(link::HKEY_LOCAL_MACHINE, base::kStatusKeyPath));
    if (!key.valid()) return AgentRunResult::Failed;

    // A flag left at 2 by an earlier run would otherwise end this one before
    // the agent has written anything, so these writes must succeed.
    progress.SetItems(0, 0);
    if (!device.WriteDword(key.get(), base::kTotalItem, 0) ||
        !device.WriteDword(key.get(), base::kCurItem, 0) ||
        !device.WriteDword(key.get(), flag, base::kFlagNotStarted))
        return AgentRunResult::Failed;

    std::int32_t highWater = 0;
    progress.SetBarPos(0);

    if (!device.CreateProcess(link::kAgentDevicePath, command)) return AgentRunResult::Failed;

    // One schedule for both waits: an agent often begins and ends between
    // two of the first, short pauses.
    PollSchedule schedule(timing.poll);
    StallWatch watch(timing.stallLimit);
    std::uint32_t flagValue = base::kFlagNotStarted;
    // Wait for the agent to begin.
    while (!progress.IsCancelled()) {
        const std::chrono::milliseconds pause = schedule.Next();
        device.Sleep(pause);
        const std::optional<std::uint32_t> value = device.ReadDword(key.get(), flag);
        if (!value) return AgentRunResult::Failed;
        flagValue = *value;
        if (flagValue != base::kFlagNotStarted) break;
        if (watch.Stalled({flagValue, 0, 0}, pause)) return AgentRunResult::Failed;
    }

    // Follow its progress.
    if (flagValue != base::kFlagFinished) {
        std::uint32_t total = 0;
        std::uint32_t current = 0;
        while (!progress.IsCancelled()) {
            const std::chrono::milliseconds pause = schedule.Next();
            device.Sleep(pause);
            if (const auto value = device.ReadDword(key.get(), base::kTotalItem)) total = *value;
            if (const auto value = device.ReadDword(key.get(), base::kCurItem)) current = *value;
            const auto signedTotal = static_cast<std::int32_t>(total);
            const auto signedCurrent = static_cast<std::int32_t>(current);
            progress.SetItems(signedCurrent, signedTotal);
            if (signedTotal > 0) {
                highWater = std::max(highWater, Percent(signedCurrent, signedTotal));
                progress.SetBarPos(std::clamp(highWater, 0, 100));
            }
            const std::optional<std::uint32_t> value = device.ReadDword(key.get(), flag);
            if (!value) return AgentRunResult::Failed;
            flagValue = *value;
            if (flagValue == base::kFlagFinished) break;
            if (watch.Stalled({flagValue, total, current}, pause)) return AgentRunResult::Failed;
        }
    }

    progress.SetBarPos(100);
    const bool cancelled = progress.IsCancelled();
    if (!cancelled) device.WriteDword(key.get(), flag, base::kFlagNotStarted);
    return cancelled ? AgentRunResult::Cancelled : AgentRunResult::Finished;
}

}  // namespace kelvo::jobs
