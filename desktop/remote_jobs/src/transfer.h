// The block copies between PC and handheld, through one buffer of
// kTransferBlockBytes owned by the job.
#pragma once

#include <kelvo/files/local_file.h>
#include <kelvo/jobs/device_link.h>
#include <kelvo/jobs/job_timing.h>
#include <kelvo/link/agent_deployment.h>
#include <kelvo/link/job_progress.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace kelvo::jobs {

using files::LocalFile;

// The start of a job that moves files (a backup, a restore, a safety copy)
// on a handheld its caller has claimed: the job's transfer buffer, or none
// (the outcome said) when the handheld is not free for the job or no buffer
// can be had.
std::unique_ptr<std::uint8_t[]> BeginTransferJob(link::JobProgress& progress, IDeviceLink& device,
                                                 const JobTiming& timing);

// Failed: the handheld's side failed; LocalFailed: the PC file's (its
// LastError() says why).
enum class CopyEnd { Done, Cancelled, Failed, LocalFailed };

// Until a read gives 0 bytes; with a cancel flag, stops after the first
// write that finds it set.
CopyEnd CopyHandheldToLocal(IDeviceLink& device, CeHandle from, LocalFile& to, std::uint8_t* buffer,
                            const std::atomic<bool>* cancel);
CopyEnd CopyLocalToHandheld(IDeviceLink& device, LocalFile& from, CeHandle to, std::uint8_t* buffer,
                            const std::atomic<bool>* cancel);

}  // namespace kelvo::jobs
