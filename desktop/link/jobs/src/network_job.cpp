#include <kelvo/base/agent_exchange.h>
#include <kelvo/base/operator_key.h>
#include <kelvo/jobs/network_job.h>
#include <kelvo/jobs/package_writer.h>
#include <kelvo/jobs/poll_schedule.h>
#include <kelvo/link/agent_deployment.h>
#include <kelvo/link/private_temp_dir.h>

#include <algorithm>

#include "link_handles.h"
#include "stall_watch.h"
#include "transfer.h"

namespace kelvo::jobs {
namespace {

// Ties the end of the wait cursor to the scope, so it is taken down however the scope is left.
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
        // A pause of 50 ms is slept as 20, 20 and 10, with events pumped before each slice and
        // once at the end. A pause of zero still pumps events.
        const std::chrono::milliseconds slice = std::min(pause, kSlice);
        device.Sleep(slice);
        pause -= slice;
    } while (pause > std::chrono::milliseconds::zero());
    ui.PumpEvents();
}

bool SendPackage(IDeviceLink& device, const link::IResourceSource& resources, int packageId) {
    // A folder of this job's own: nobody else can plant a file or a link at
    // the name the package is written to. It goes with its content.
    const std::optional<link::PrivateTempDir> temp = link::PrivateTempDir::Create();
    if (!temp) return false;
    const std::filesystem::path tempFile = temp->path() / kPackageTempFileName;
    if (!WritePackageToFile(resources, tempFile, packageId)) return false;

    const std::unique_ptr<std::uint8_t[]> buffer = AllocateTransferBuffer();
    if (!buffer) return false;
    LinkFile target(device, device.CreateFile(base::kPackageFilePath, link::GENERIC_WRITE,
                                              link::CREATE_ALWAYS));
    if (!target.valid()) return false;
    LocalFile source = LocalFile::OpenForReading(tempFile);
    if (!source.valid()) return false;
    return CopyLocalToHandheld(device, source, target.get(), buffer.get(), nullptr) ==
           CopyEnd::Done;
}

bool ApplyPackage(IDeviceLink& device, INetworkJobUi& ui, const JobTiming& timing) {
    if (!device.EnsureAgent(nullptr)) return false;
    LinkKey key(device, device.CreateKey(link::HKEY_LOCAL_MACHINE, base::kStatusKeyPath));
    if (!key.valid()) return false;
    // A flag left set by an interrupted run would end the wait before this
    // agent has done anything.
    if (!device.WriteDword(key.get(), base::kNetworkFlag, base::kFlagNotStarted)) return false;
    if (!device.CreateProcess(link::kAgentDevicePath, base::kNetworkCommand)) return false;

    PollSchedule schedule(timing.poll);
    StallWatch watch(timing.stallLimit);
    for (;;) {
        const std::chrono::milliseconds pause = schedule.Next();
        PauseRepainting(device, ui, pause);
        const std::optional<std::uint32_t> flag = device.ReadDword(key.get(), base::kNetworkFlag);
        if (!flag) return false;
        if (*flag != base::kFlagNotStarted) break;
        if (watch.Stalled({*flag, 0, 0}, pause)) return false;
    }
    device.WriteDword(key.get(), base::kNetworkFlag, base::kFlagNotStarted);
    return true;
}

}  // namespace

std::optional<OperatorChoice> ParseSelectionKey(std::string_view key) {
    const std::optional<base::OperatorNumbers> numbers = base::ParseOperatorKey(key);
    if (!numbers) return std::nullopt;
    return OperatorChoice{numbers->country, numbers->op};
}

// Each country has a block of 16 ids: country 2 with operator 3 gives 1728 + 32 + 3 = 1763. Ids
// are distinct only while op stays within 0 to 15; country 0 with op 16 would give 1744, the same
// as country 1 with op 0.
int PackageIdFor(OperatorChoice choice) { return 1728 + 16 * choice.country + choice.op; }

NetworkJobResult RunNetworkJob(IDeviceLink& device, const link::IResourceSource& resources,
                               INetworkJobUi& ui, OperatorChoice choice, const JobTiming& timing) {
    if (!device.ConnectDevice()) {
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
    {
        WaitCursor cursor(ui);
        if (!SendPackage(device, resources, packageId) || !ApplyPackage(device, ui, timing))
            return NetworkJobResult::Failed;
    }
    if (choice.country == kNoteOperator.country && choice.op == kNoteOperator.op)
        ui.ShowOperatorNote();
    ui.ShowCompletion();
    return NetworkJobResult::Applied;
}

}  // namespace kelvo::jobs
