#include <jobs/agent_run.h>
#include <jobs/backup_job.h>
#include <jobs/status_key.h>

#include "link_handles.h"
#include "pending_file.h"
#include "transfer.h"

namespace kelvo::jobs {
namespace {

bool Backup(link::JobProgress& progress, IDeviceLink& device, const JobTiming& timing) {
    const link::JobInputs& inputs = progress.Inputs();
    if (!device.ConnectDevice()) return false;

    progress.SetItems(0, 0);
    const std::unique_ptr<std::uint8_t[]> buffer = AllocateTransferBuffer();
    if (!buffer) return false;

    if (!device.EnsureAgent(&progress.CancelFlag())) return false;

    const std::u16string_view command = BackupCommandWord(inputs.device, inputs.sim);
    if (RunAgentAndWait(progress, device, kBackupFlag, command, timing) != AgentRunResult::Finished)
        return false;

    LinkFile source(device,
                    device.CreateFile(kBackupFilePath, link::GENERIC_READ, link::OPEN_EXISTING));
    if (!source.valid()) return false;

    std::optional<PendingFile> target = PendingFile::CreateBeside(inputs.targetPath);
    if (!target) return false;
    const CopyEnd end = CopyHandheldToLocal(device, source.get(), target->file(), buffer.get(),
                                            &progress.CancelFlag());
    source.Close();
    if (end != CopyEnd::Done || progress.IsCancelled()) return false;
    return target->Commit();
}

}  // namespace

std::u16string_view BackupCommandWord(bool device, bool sim) {
    if (device) return sim ? kBackupAll : kBackupDevice;
    return kBackupSim;
}

void RunBackupJob(link::JobProgress& progress, IDeviceLink& device, const JobTiming& timing) {
    const bool done = Backup(progress, device, timing);
    progress.EndDialog(done ? link::IDOK : link::IDCANCEL);
}

}  // namespace kelvo::jobs
