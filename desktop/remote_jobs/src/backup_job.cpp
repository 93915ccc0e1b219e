/*
 * Saves the handheld's contents into the PC file named by the job's inputs. RunBackupJob leaves
 * the work to Backup, which begins the job, picks the agent's command word and hands over to
 * FetchBackup, then closes the dialog with IDOK only if the fetch ended as Done.
 */
#include <kelvo/base/agent_exchange.h>
#include <kelvo/jobs/backup_job.h>
#include <kelvo/jobs/handheld_busy.h>

#include "backup_fetch.h"
#include "link_handles.h"
#include "transfer.h"

namespace kelvo::jobs {
namespace {

bool Backup(link::JobProgress& progress, IDeviceLink& device, const JobTiming& timing) {
    const link::JobInputs& inputs = progress.Inputs();
    // Stands before BeginTransferJob, so its destructor also runs when the job is refused.
    const JobClaimRelease release(device);
    const std::unique_ptr<std::uint8_t[]> buffer = BeginTransferJob(progress, device, timing);
    if (!buffer) return false;

    const FetchRequest request{BackupCommandWord(inputs.device, inputs.sim), inputs.targetPath,
                               std::nullopt};
    return FetchBackup(progress, device, request, buffer.get(), timing) == FetchEnd::Done;
}

}  // namespace

// With neither part asked for, the answer is still the SIM command.
std::u16string_view BackupCommandWord(bool device, bool sim) {
    if (device) return sim ? base::kBackupAll : base::kBackupDevice;
    return base::kBackupSim;
}

// Zero also means that the key or the value could not be read.
std::uint32_t ReadCutTexts(IDeviceLink& device) {
    LinkKey key(device, device.OpenKey(link::HKEY_LOCAL_MACHINE, base::kStatusKeyPath));
    if (!key.valid()) return 0;
    return device.ReadDword(key.get(), base::kCutTexts).value_or(0);
}

void RunBackupJob(link::JobProgress& progress, IDeviceLink& device, const JobTiming& timing) {
    const bool done = Backup(progress, device, timing);
    progress.EndDialog(done ? base::IDOK : base::IDCANCEL);
}

}  // namespace kelvo::jobs
