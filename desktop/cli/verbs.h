// Helpers the verbs of `kelvo` share.
#pragma once

#include <kelvo/base/agent_exchange.h>
#include <kelvo/jobs/device_link.h>
#include <kelvo/jobs/restore_file_check.h>
#include <kelvo/link/job_outcome.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo::cli {

// After a job that did not succeed: why, and the exit code that goes with
// it (busy 4, the handheld gone 3, anything else 1). `failure` is said
// after the reason, or alone when the job named none.
int JobFailed(std::string_view verb, jobs::IDeviceLink& device, const link::JobOutcome& outcome,
              base::JobKind job, std::string_view failure);

// After a ConnectDevice that failed: the handheld is missing (exit 3), or
// there but serving as many sessions as it can (busy, exit 4).
int NotConnected(std::string_view verb, jobs::IDeviceLink& device);

// Why restore and counts refuse the file checked, in the same words for
// both, after its `name`: "FILE: Is a directory", "FILE: not a contacts
// backup file", "FILE: Invalid file." for one without contacts or damaged;
// none for a file a restore takes.
std::optional<std::string> FileRefusal(const jobs::RestoreFileCheck& check,
                                       const std::string& name);

}  // namespace kelvo::cli
