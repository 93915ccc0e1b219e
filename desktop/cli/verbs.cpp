#include "verbs.h"

#include "console.h"
#include "exit_codes.h"

namespace kelvo::cli {

int JobFailed(std::string_view verb, jobs::IDeviceLink& device, std::string_view failure) {
    if (!device.ConnectDevice()) return Fail(verb, Text(535), kExitNoDevice);
    return Fail(verb, failure, kExitJobFailed);
}

}  // namespace kelvo::cli
