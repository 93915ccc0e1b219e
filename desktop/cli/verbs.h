// Helpers the verbs of `kelvo` share.
#pragma once

#include <kelvo/base/agent_exchange.h>
#include <kelvo/jobs/device_link.h>
#include <kelvo/link/job_outcome.h>

#include <string_view>

namespace kelvo::cli {

// After a job that did not succeed: why, and the exit code that goes with
// it (busy 4, the handheld gone 3, anything else 1). `failure` is said
// after the reason, or alone when the job named none.
int JobFailed(std::string_view verb, jobs::IDeviceLink& device, const link::JobOutcome& outcome,
              base::JobKind job, std::string_view failure);

}  // namespace kelvo::cli
