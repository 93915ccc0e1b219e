/*
 * Has the agent write a backup on the handheld and brings it into a file on the PC. FetchBackup
 * writes to a pending file beside the target, and only the Commit at the end puts it in place, so
 * every earlier return leaves it uncommitted. The agent's run goes through RunAgentAndWait, and
 * the status key it leaves supplies the total that a complete copy is checked against.
 */
#include "backup_fetch.h"

#include <kelvo/backupfile/check.h>
#include <kelvo/backupfile/host_file.h>
#include <kelvo/base/agent_exchange.h>
#include <kelvo/files/pending_file.h>
#include <kelvo/jobs/agent_run.h>

#include <cerrno>
#include <optional>

#include "link_handles.h"
#include "transfer.h"

namespace kelvo::jobs {

using files::PendingFile;
namespace {

// A full disk (ENOSPC) and a used-up quota (EDQUOT) both end as NoRoom; any other error, such as
// EACCES, ends as FolderNotWritable.
FetchEnd LocalFailure(link::JobProgress& progress, int error, const std::filesystem::path& file) {
    progress.SetOutcome(link::JobOutcome::LocalFileFailed(error, file));
    return error == ENOSPC || error == EDQUOT ? FetchEnd::NoRoom : FetchEnd::FolderNotWritable;
}

FetchEnd HandheldFailure(link::JobProgress& progress, IDeviceLink& device) {
    progress.SetOutcome(link::JobOutcome::Of(
        device.ConnectionLost() ? link::JobFailure::LinkLost : link::JobFailure::HandheldFile));
    return FetchEnd::HandheldFailed;
}

// The sections must match exactly, so a SIM section nobody asked for fails like a missing one.
// With 120 items announced, a file holding 119 is refused, and so is any file when the total could
// not be read.
bool IsComplete(const backupfile::FileCheck& check, const CompleteCopy& expected,
                std::optional<std::uint32_t> announced) {
    return check.whole() && check.hasDeviceSection == expected.device &&
           check.hasSimSection == expected.sim && announced && check.total == *announced;
}

backupfile::FileCheck CheckFetched(const std::filesystem::path& path) {
    backupfile::HostFileSource source;
    if (source.Open(path)) return backupfile::CheckBackupFile(source);
    // A file that cannot be opened again is given a problem of its own, so that it does not pass
    // for a checked one.
    backupfile::FileCheck unread;
    unread.problem = backupfile::FileProblem::Empty;
    return unread;
}

// Works after the run because RunAgentAndWait resets only the flag at its end and leaves the total
// in the key.
std::optional<std::uint32_t> AnnouncedTotal(IDeviceLink& device) {
    LinkKey key(device, device.OpenKey(link::HKEY_LOCAL_MACHINE, base::kStatusKeyPath));
    if (!key.valid()) return std::nullopt;
    return device.ReadDword(key.get(), base::kTotalItem);
}

}  // namespace

FetchEnd FetchBackup(link::JobProgress& progress, IDeviceLink& device, const FetchRequest& request,
                     std::uint8_t* buffer, const JobTiming& timing,
                     backupfile::FileCheck* checked) {
    // Made first, so a folder that takes no file costs the handheld nothing.
    std::optional<PendingFile> target = PendingFile::CreateBeside(request.target);
    if (!target) return LocalFailure(progress, errno, request.target);

    // The cancel flag can be what made EnsureAgent give up, so it is asked before the handheld is
    // blamed.
    if (!device.EnsureAgent(&progress.CancelFlag()))
        return progress.IsCancelled() ? FetchEnd::Cancelled : HandheldFailure(progress, device);
    switch (RunAgentAndWait(progress, device, base::kBackupFlag, request.command, timing)) {
        case AgentRunResult::Finished:
            break;
        case AgentRunResult::Cancelled:
            return FetchEnd::Cancelled;
        case AgentRunResult::Failed:
            // RunAgentAndWait has already set the outcome; setting another here would hide the
            // reason.
            return FetchEnd::HandheldFailed;
    }

    LinkFile source(
        device, device.CreateFile(base::kBackupFilePath, link::GENERIC_READ, link::OPEN_EXISTING));
    if (!source.valid()) return HandheldFailure(progress, device);
    const CopyEnd end =
        CopyHandheldToLocal(device, source.get(), target->file(), buffer, &progress.CancelFlag());
    source.Close();
    // The error comes from the file rather than errno, which closing the handheld's file may have
    // changed since.
    if (end == CopyEnd::LocalFailed)
        return LocalFailure(progress, target->file().LastError(), request.target);
    if (end == CopyEnd::Failed) return HandheldFailure(progress, device);
    if (end == CopyEnd::Cancelled || progress.IsCancelled()) return FetchEnd::Cancelled;
    if (request.complete) {
        const backupfile::FileCheck check = CheckFetched(target->path());
        // Handed over before the verdict, so the caller has the check's details for a NotWhole
        // copy too.
        if (checked != nullptr) *checked = check;
        if (!IsComplete(check, *request.complete, AnnouncedTotal(device))) {
            progress.SetOutcome(link::JobOutcome::Of(link::JobFailure::HandheldFile));
            return FetchEnd::NotWhole;
        }
    }
    if (!target->Commit()) return LocalFailure(progress, errno, request.target);
    return FetchEnd::Done;
}

}  // namespace kelvo::jobs
