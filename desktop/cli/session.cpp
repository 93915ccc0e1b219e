#include "session.h"

#include <kelvo/link/agent_deployment.h>
#include <kelvo/link/rapi.h>

#include <chrono>
#include <thread>

namespace kelvo::cli {

jobs::IDeviceLink& Session::device() {
    // A verb's connect and its job's follow one another at once: one session.
    if (!device_) device_.emplace(resources_, jobs::RapiDeviceLink::Reconnect::WhenLost);
    return *device_;
}

void Session::LeaveHandheldAsFound() {
    if (!device_ || !device_->DeployedAgent()) return;
    // An agent that was cancelled may still be ending, and its image cannot
    // go while it runs: a few tries, then it is left (as the window would).
    constexpr int kTries = 50;
    constexpr std::chrono::milliseconds kPause{100};
    for (int attempt = 0; attempt < kTries; ++attempt) {
        link::RemoveAgent();
        if (link::CeGetFileAttributes(link::kAgentDevicePath) == link::INVALID_FILE_ATTRIBUTES)
            return;
        std::this_thread::sleep_for(kPause);
    }
}

int Session::UsageFault(std::string_view problem) const {
    return line_.UsageFault(line_.Verb(), problem);
}

}  // namespace kelvo::cli
