// Whether the handheld is free for a new job: no agent of ours is running
// one there. Every job asks before it writes anything to the handheld, as
// a second job would take the first one's files and status values.
#pragma once

#include <kelvo/jobs/device_link.h>
#include <kelvo/jobs/job_timing.h>
#include <kelvo/link/job_outcome.h>

#include <optional>

namespace kelvo::jobs {

// The job a live agent runs, with its start when the status key names that
// agent; none when the handheld is free (or its processes cannot be
// listed, which the job's next call will show). An agent that is just
// ending gets timing.busyGrace to go.
std::optional<link::RunningJob> FindRunningJob(IDeviceLink& device, const JobTiming& timing = {});

// The start of every job: connects, claims the handheld for this job and
// looks for a job still running there (an agent a killed program left).
// None when the job may go on, the claim held; else why not: no handheld,
// the link's failure, or Busy (naming the running job when it can).
// Under a ClaimHold whose claim an earlier job took, it goes on with that
// claim over the same connection; when that connection went, the claim
// went with it and the job is refused as NoDevice rather than claiming
// afresh a handheld another job may have changed meanwhile.
std::optional<link::JobOutcome> BeginJob(IDeviceLink& device, const JobTiming& timing = {});

// Gives the claim up when the job ends, however it ends, unless a
// ClaimHold keeps it for the next job.
class JobClaimRelease {
public:
    explicit JobClaimRelease(IDeviceLink& device) : device_(device) {}
    JobClaimRelease(const JobClaimRelease&) = delete;
    JobClaimRelease& operator=(const JobClaimRelease&) = delete;
    ~JobClaimRelease() { device_.ReleaseHandheld(); }

private:
    IDeviceLink& device_;
};

// The handheld for the jobs run on `device` during its life alone: the
// claim the first of them takes stays until this goes, so that what a
// restore's safety copy saved is what the restore replaces, however long
// the question between them stays open.
//
//   const ClaimHold hold(device);
//   RunSafetyCopyJob(copy, device);   // takes the claim, and keeps it
//   if (!Ask(...)) return;            // the claim goes with `hold`
//   RunRestoreJob(restore, device);   // on the same claim
class ClaimHold {
public:
    explicit ClaimHold(IDeviceLink& device);
    ClaimHold(const ClaimHold&) = delete;
    ClaimHold& operator=(const ClaimHold&) = delete;
    ~ClaimHold();

private:
    IDeviceLink& device_;
};

}  // namespace kelvo::jobs
