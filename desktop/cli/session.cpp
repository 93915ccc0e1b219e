#include "session.h"

namespace kelvo::cli {

jobs::IDeviceLink& Session::device() {
    if (!device_) device_.emplace(resources_);
    return *device_;
}

int Session::UsageFault(std::string_view problem) const {
    return line_.UsageFault(line_.Verb(), problem);
}

}  // namespace kelvo::cli
