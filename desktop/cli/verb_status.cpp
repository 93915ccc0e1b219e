// kelvo status: is a handheld connected, and is its SIM card ready.
#include <link/probes.h>

#include "console.h"
#include "exit_codes.h"
#include "verbs.h"

namespace kelvo::cli {

int RunStatus(const CommandLine& line, jobs::IDeviceLink& device) {
    if (!line.operands.empty() || line.device || line.sim || line.yes)
        return Fail("status", "usage: kelvo status", kExitUsage);
    if (!device.ConnectDevice()) return Fail("status", Text(535), kExitNoDevice);
    Say("handheld: connected");
    Say(link::IsSimReady() ? "SIM card: ready" : "SIM card: not ready");
    return kExitSuccess;
}

int JobFailed(std::string_view verb, jobs::IDeviceLink& device, std::string_view failure) {
    if (!device.ConnectDevice()) return Fail(verb, Text(535), kExitNoDevice);
    return Fail(verb, failure, kExitJobFailed);
}

}  // namespace kelvo::cli
