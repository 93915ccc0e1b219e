// Helpers the verbs of `kelvo` share.
#pragma once

#include <kelvo/jobs/device_link.h>

#include <string_view>

namespace kelvo::cli {

// After a job that did not succeed: the no-device line when the handheld
// is gone, the verb's own failure line otherwise.
int JobFailed(std::string_view verb, jobs::IDeviceLink& device, std::string_view failure);

}  // namespace kelvo::cli
