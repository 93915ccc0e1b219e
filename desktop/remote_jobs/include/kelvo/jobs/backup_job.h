// The backup job: the agent writes "\Windows\BackupContacts.cvs" on the
// handheld, the job fetches it to the PC target. Ends the progress window
// with IDOK on success and IDCANCEL otherwise, as its last act.
//
// The fetch goes into a temporary file beside the target, which replaces
// the target only when the whole file has arrived: a failed or cancelled
// backup leaves an older file at the target as it was.
#pragma once

#include <kelvo/jobs/device_link.h>
#include <kelvo/jobs/job_timing.h>
#include <kelvo/link/job_progress.h>

#include <string_view>

namespace kelvo::jobs {

// "BackupAll", "BackupDevice" or "BackupSIM".
std::u16string_view BackupCommandWord(bool device, bool sim);

void RunBackupJob(link::JobProgress& progress, IDeviceLink& device, const JobTiming& timing = {});

// "CutTexts" after a backup: how many texts the agent cut to what a backup
// file holds; 0 when it cannot be read (an agent that does not say).
std::uint32_t ReadCutTexts(IDeviceLink& device);

}  // namespace kelvo::jobs
