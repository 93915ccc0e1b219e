/*
 * Replaces the handheld's contents with those of a PC file, and makes the safety copy that can
 * undo it. Restore begins the job, makes the copy if a path for it is given, sends the file and
 * then has the agent read it in. RunSafetyCopyJob makes the copy alone. Failures are left as
 * outcomes in the progress object, and the dialog's end code tells only whether the job was done.
 */
#include <kelvo/base/agent_exchange.h>
#include <kelvo/jobs/agent_run.h>
#include <kelvo/jobs/backup_job.h>
#include <kelvo/jobs/handheld_busy.h>
#include <kelvo/jobs/restore_job.h>

#include <cerrno>

#include "backup_fetch.h"
#include "link_handles.h"
#include "transfer.h"

namespace kelvo::jobs {
namespace {

// The agent may still hold the file from an earlier run; a handheld that
// went away will not let go of it, so that ends the tries at once.
CeHandle CreateRestoreFile(IDeviceLink& device, const JobTiming& timing) {
    CeHandle file =
        device.CreateFile(base::kRestoreFilePath, link::GENERIC_WRITE, link::CREATE_ALWAYS);
    // The retries come on top of the first try: with createRetries at 3 there are up to four
    // creates and three pauses.
    for (int attempt = 0; file == link::INVALID_HANDLE_VALUE && attempt < timing.createRetries;
         ++attempt) {
        if (device.ConnectionLost()) break;
        device.Sleep(timing.createRetryPause);
        file = device.CreateFile(base::kRestoreFilePath, link::GENERIC_WRITE, link::CREATE_ALWAYS);
    }
    return file;
}

// Translates one for one; the switch has no default, so a compiler can warn when a new FetchEnd is
// not handled.
link::SafetyCopyOutcome OutcomeOf(FetchEnd end) {
    switch (end) {
        case FetchEnd::Done:
            return link::SafetyCopyOutcome::Made;
        case FetchEnd::Cancelled:
            return link::SafetyCopyOutcome::Cancelled;
        case FetchEnd::FolderNotWritable:
            return link::SafetyCopyOutcome::FolderNotWritable;
        case FetchEnd::NoRoom:
            return link::SafetyCopyOutcome::NoRoom;
        case FetchEnd::HandheldFailed:
            return link::SafetyCopyOutcome::HandheldFailed;
        case FetchEnd::NotWhole:
            return link::SafetyCopyOutcome::NotWhole;
    }
    return link::SafetyCopyOutcome::HandheldFailed;
}

// What the handheld holds now, saved as a normal backup is, and checked
// whole: the way back from this restore.
bool MakeSafetyCopy(link::JobProgress& progress, IDeviceLink& device, std::uint8_t* buffer,
                    const JobTiming& timing) {
    const link::JobInputs& inputs = progress.Inputs();
    progress.BeginStage(link::JobStage::SafetyCopy);
    // The device's own contacts are included whatever the inputs say. The SIM setting goes into
    // both the command and the completeness demand, which must agree, or a copy would be refused
    // for lacking a section nobody asked for.
    const FetchRequest request{BackupCommandWord(true, inputs.sim), progress.SafetyCopyPath(),
                               CompleteCopy{true, inputs.sim}};
    backupfile::FileCheck check;
    const link::SafetyCopyOutcome outcome =
        OutcomeOf(FetchBackup(progress, device, request, buffer, timing, &check));
    // Counts are passed on only for a copy that was made; after another end `check` may not
    // describe a usable file.
    if (outcome == link::SafetyCopyOutcome::Made)
        progress.SetSafetyCopyCounts({check.deviceCount, check.simCount});
    progress.SetSafetyCopy(outcome);
    return outcome == link::SafetyCopyOutcome::Made;
}

// The result is false in all cases, so a caller can set the outcome and leave in one statement.
bool Fail(link::JobProgress& progress, link::JobFailure failure) {
    progress.SetOutcome(link::JobOutcome::Of(failure));
    return false;
}

bool HandheldFailure(link::JobProgress& progress, IDeviceLink& device) {
    return Fail(progress, device.ConnectionLost() ? link::JobFailure::LinkLost
                                                  : link::JobFailure::HandheldFile);
}

// True only when the agent finished the restore. The order protects the data: the safety copy
// comes before the handheld's restore file is touched, and the agent starts only after the whole
// file has been sent.
bool Restore(link::JobProgress& progress, IDeviceLink& device, const JobTiming& timing) {
    const std::filesystem::path& file = progress.Inputs().targetPath;
    // A running job reads the restore file this job would overwrite.
    const JobClaimRelease release(device);
    const std::unique_ptr<std::uint8_t[]> buffer = BeginTransferJob(progress, device, timing);
    if (!buffer) return false;

    // Nothing is replaced without the way back on disk first.
    if (!progress.SafetyCopyPath().empty()) {
        if (!MakeSafetyCopy(progress, device, buffer.get(), timing)) return false;
        progress.BeginStage(link::JobStage::Restore);
        // Clears the item counts, so that those of the safety copy are not shown as progress of
        // the restore.
        progress.SetItems(0, 0);
    }

    // Opened before the remote file is created, because CREATE_ALWAYS empties what is there; a PC
    // file that cannot be opened thus leaves the handheld as it was.
    LocalFile source = LocalFile::OpenForReading(file);
    if (!source.valid()) {
        progress.SetOutcome(link::JobOutcome::LocalFileFailed(errno, file));
        return false;
    }
    LinkFile target(device, CreateRestoreFile(device, timing));
    if (!target.valid()) return HandheldFailure(progress, device);
    const CopyEnd end =
        CopyLocalToHandheld(device, source, target.get(), buffer.get(), &progress.CancelFlag());
    // Closed here and not by the destructor, which would run only after the agent's work: the link
    // opens files without sharing, so the agent could not open this one.
    target.Close();
    // Looked at before the copy's result, so that a copy cut short by the user is not reported as
    // a failure.
    if (progress.IsCancelled()) return false;
    if (end == CopyEnd::LocalFailed) {
        progress.SetOutcome(link::JobOutcome::LocalFileFailed(source.LastError(), file));
        return false;
    }
    if (end == CopyEnd::Failed) return HandheldFailure(progress, device);

    if (!device.EnsureAgent(&progress.CancelFlag())) {
        LostOrFailed(progress, device, false);
        return false;
    }
    return RunAgentAndWait(progress, device, base::kRestoreFlag, base::kRestoreCommand, timing) ==
           AgentRunResult::Finished;
}

}  // namespace

void RunRestoreJob(link::JobProgress& progress, IDeviceLink& device, const JobTiming& timing) {
    const bool done = Restore(progress, device, timing);
    progress.EndDialog(done ? base::IDOK : base::IDCANCEL);
}

// The inner block ends before EndDialog, so the release and the buffer are done with by the time
// the dialog closes.
void RunSafetyCopyJob(link::JobProgress& progress, IDeviceLink& device, const JobTiming& timing) {
    bool done = false;
    {
        const JobClaimRelease release(device);
        // The running job's own backup file would be taken from under it.
        const std::unique_ptr<std::uint8_t[]> buffer = BeginTransferJob(progress, device, timing);
        // A null buffer means the job was not begun, and no copy is tried.
        done = buffer && MakeSafetyCopy(progress, device, buffer.get(), timing);
    }
    progress.EndDialog(done ? base::IDOK : base::IDCANCEL);
}

// Zero stands for a missing key or value as well. The stored number is read as signed, so
// 0xFFFFFFFF comes back as -1.
std::int32_t ReadOddCount(IDeviceLink& device) {
    LinkKey key(device, device.OpenKey(link::HKEY_LOCAL_MACHINE, base::kStatusKeyPath));
    if (!key.valid()) return 0;
    const std::optional<std::uint32_t> count = device.ReadDword(key.get(), base::kOddCount);
    return count ? static_cast<std::int32_t>(*count) : 0;
}

}  // namespace kelvo::jobs
