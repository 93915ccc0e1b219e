// The restore job: sends the backup file to "\Windows\RestoreContacts.cvs"
// and has the agent replace the handheld's contacts with it. Ends the
// progress window with IDOK on success and IDCANCEL otherwise.
//
// With a safety copy path set on the progress it first saves what the
// handheld holds there, as a normal backup (device contacts, and the SIM
// entries when the sim flag is set), checked complete; when that cannot be
// done the restore does not start and the handheld is left as it was.
// Either way the outcome is left in JobProgress::SafetyCopy(), and the
// copy's counts, from the check made of it, in SafetyCopyCounts().
#pragma once

#include <kelvo/jobs/device_link.h>
#include <kelvo/jobs/job_timing.h>
#include <kelvo/link/job_progress.h>

#include <cstdint>

namespace kelvo::jobs {

void RunRestoreJob(link::JobProgress& progress, IDeviceLink& device, const JobTiming& timing = {});

// The safety copy alone, made as RunRestoreJob makes it, for a front end
// that asks its question between the copy and the restore. Ends the window
// with IDOK when the copy was made; a handheld busy with another job is
// left alone, and the outcome says why a copy that never began did not.
void RunSafetyCopyJob(link::JobProgress& progress, IDeviceLink& device,
                      const JobTiming& timing = {});

// "OddCount" of the status key: SIM entries of the last restore that did
// not fit on the card. 0 when it cannot be read.
std::int32_t ReadOddCount(IDeviceLink& device);

}  // namespace kelvo::jobs
