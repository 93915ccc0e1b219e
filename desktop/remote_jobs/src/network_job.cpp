#include <kelvo/base/agent_exchange.h>
#include <kelvo/base/operator_key.h>
#include <kelvo/jobs/agent_run.h>
#include <kelvo/jobs/handheld_busy.h>
#include <kelvo/jobs/network_job.h>
#include <kelvo/jobs/package_writer.h>
#include <kelvo/jobs/poll_schedule.h>
#include <kelvo/link/agent_deployment.h>
#include <kelvo/link/private_temp_dir.h>

#include <algorithm>
#include <cerrno>

#include "link_handles.h"
#include "stall_watch.h"
#include "transfer.h"

namespace kelvo::jobs {
namespace {

class WaitCursor {
public:
    explicit WaitCursor(INetworkJobUi& ui) : ui_(ui) { ui_.BeginWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() { ui_.EndWaitCursor(); }

private:
    INetworkJobUi& ui_;
};

// One poll pause, in slices short enough for the window to stay painted.
void PauseRepainting(IDeviceLink& device, INetworkJobUi& ui, std::chrono::milliseconds pause) {
    constexpr std::chrono::milliseconds kSlice{20};
    do {
        ui.PumpEvents();
        const std::chrono::milliseconds slice = std::min(pause, kSlice);
        device.Sleep(slice);
        pause -= slice;
    } while (pause > std::chrono::milliseconds::zero());
    ui.PumpEvents();
}

link::JobOutcome Failure(link::JobFailure failure) { return link::JobOutcome::Of(failure); }

link::JobOutcome HandheldFailure(IDeviceLink& device, bool agentStarted = false) {
    if (device.ConnectionLost()) return link::JobOutcome::LinkLostAfter(agentStarted);
    return Failure(agentStarted ? link::JobFailure::Other : link::JobFailure::HandheldFile);
}

link::JobOutcome SendPackage(IDeviceLink& device, const link::IResourceSource& resources,
                             int packageId) {
    // A folder of this job's own: nobody else can plant a file or a link at
    // the name the package is written to. It goes with its content.
    const std::optional<link::PrivateTempDir> temp = link::PrivateTempDir::Create();
    if (!temp) return link::JobOutcome::LocalFileFailed(errno);
    const std::filesystem::path tempFile = temp->path() / kPackageTempFileName;
    if (!WritePackageToFile(resources, tempFile, packageId))
        return link::JobOutcome::LocalFileFailed(errno, tempFile);

    const std::unique_ptr<std::uint8_t[]> buffer = device.AllocateTransferBuffer();
    if (!buffer) return Failure(link::JobFailure::Other);
    LinkFile target(device, device.CreateFile(base::kPackageFilePath, link::GENERIC_WRITE,
                                              link::CREATE_ALWAYS));
    if (!target.valid()) return HandheldFailure(device);
    LocalFile source = LocalFile::OpenForReading(tempFile);
    if (!source.valid()) return link::JobOutcome::LocalFileFailed(errno, tempFile);
    switch (CopyLocalToHandheld(device, source, target.get(), buffer.get(), nullptr)) {
        case CopyEnd::Done:
            return {};
        case CopyEnd::LocalFailed:
            return link::JobOutcome::LocalFileFailed(source.LastError(), tempFile);
        default:
            return HandheldFailure(device);
    }
}

link::JobOutcome ApplyPackage(IDeviceLink& device, INetworkJobUi& ui, const JobTiming& timing) {
    if (!device.EnsureAgent(nullptr)) return HandheldFailure(device);
    LinkKey key(device, device.CreateKey(link::HKEY_LOCAL_MACHINE, base::kStatusKeyPath));
    if (!key.valid()) return HandheldFailure(device);
    // A flag left set by an interrupted run would end the wait before this
    // agent has done anything.
    if (!device.WriteDword(key.get(), base::kNetworkFlag, base::kFlagNotStarted))
        return HandheldFailure(device);
    std::uint32_t agent = 0;
    if (!StartAgent(device, base::kNetworkCommand, &agent, nullptr)) return HandheldFailure(device);

    PollSchedule schedule(timing.poll);
    AgentWatch watch(device, agent, timing.stallLimit);
    for (;;) {
        const std::chrono::milliseconds pause = schedule.Next();
        PauseRepainting(device, ui, pause);
        const std::optional<std::uint32_t> flag = device.ReadDword(key.get(), base::kNetworkFlag);
        if (!flag) return HandheldFailure(device, true);
        if (*flag != base::kFlagNotStarted) break;
        if (auto refusal = RefusalOf(device, key.get(), agent, timing)) return *refusal;
        if (watch.Stopped({*flag, 0, 0}, pause)) {
            // Once more: it may have written its flag just before it ended.
            const std::optional<std::uint32_t> again =
                device.ReadDword(key.get(), base::kNetworkFlag);
            if (again && *again != base::kFlagNotStarted) break;
            return Failure(link::JobFailure::AgentStopped);
        }
    }
    const link::JobOutcome outcome = FinishedJobOutcome(device, key.get(), agent, timing);
    if (!outcome.failed()) device.WriteDword(key.get(), base::kNetworkFlag, base::kFlagNotStarted);
    return outcome;
}

}  // namespace

std::optional<OperatorChoice> ParseSelectionKey(std::string_view key) {
    const std::optional<base::OperatorNumbers> numbers = base::ParseOperatorKey(key);
    if (!numbers) return std::nullopt;
    return OperatorChoice{numbers->country, numbers->op};
}

int PackageIdFor(OperatorChoice choice) { return 1728 + 16 * choice.country + choice.op; }

NetworkJobResult RunNetworkJob(IDeviceLink& device, const link::IResourceSource& resources,
                               INetworkJobUi& ui, OperatorChoice choice, const JobTiming& timing) {
    const JobClaimRelease release(device);
    std::optional<link::JobOutcome> refused = BeginJob(device, timing);
    if (refused && refused->failure == link::JobFailure::NoDevice) {
        ui.ShowNoDevice();
        return NetworkJobResult::NoDevice;
    }
    const int packageId = PackageIdFor(choice);
    // An operator without a package changes nothing on the handheld, and the
    // user is told so rather than that the settings were updated (nor how to
    // finish setting up a connection that was never made).
    if (!resources.Find(kPackageResourceType, packageId)) {
        ui.ShowNoSettings(choice);
        return NetworkJobResult::NoPackage;
    }
    link::JobOutcome outcome;
    {
        WaitCursor cursor(ui);
        // The running job's own package would be replaced under it.
        if (refused) outcome = *refused;
        if (!outcome.failed()) outcome = SendPackage(device, resources, packageId);
        if (!outcome.failed()) outcome = ApplyPackage(device, ui, timing);
    }
    if (outcome.failed()) {
        ui.ShowFailure(outcome);
        return NetworkJobResult::Failed;
    }
    if (choice.country == kNoteOperator.country && choice.op == kNoteOperator.op)
        ui.ShowOperatorNote();
    ui.ShowCompletion();
    return NetworkJobResult::Applied;
}

}  // namespace kelvo::jobs
