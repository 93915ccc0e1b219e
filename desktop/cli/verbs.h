// The verbs of `kelvo`; each returns the program's exit code.
#pragma once

#include <jobs/rapi_device_link.h>

#include "cli_args.h"

namespace kelvo::cli {

int RunStatus(const CommandLine& line, jobs::IDeviceLink& device);
int RunBackup(const CommandLine& line, jobs::IDeviceLink& device);
int RunRestore(const CommandLine& line, jobs::IDeviceLink& device);
int RunNetwork(const CommandLine& line, jobs::IDeviceLink& device,
               const link::IResourceSource& resources);
int RunCounts(const CommandLine& line);
int RunOperators(const CommandLine& line);

// After a job that did not succeed: the no-device line when the handheld
// is gone, the verb's own failure line otherwise.
int JobFailed(std::string_view verb, jobs::IDeviceLink& device, std::string_view failure);

}  // namespace kelvo::cli
