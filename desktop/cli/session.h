// What every verb of `kelvo` is handed when it runs: the program's
// resources, the handheld's link (made on first use, so verbs that never
// reach the handheld never start it) and the verb's usage line.
#pragma once

#include <kelvo/jobs/rapi_device_link.h>
#include <kelvo/verbs/command_line.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program_resources.h"

namespace kelvo::cli {

class Session {
public:
    // `arguments`: the words the program was started with, after its name.
    Session(const verbs::CommandLine& line, std::vector<std::string> arguments)
        : line_(line), arguments_(std::move(arguments)) {}

    const std::vector<std::string>& arguments() const { return arguments_; }

    const link::IResourceSource& resources() const { return resources_; }
    jobs::IDeviceLink& device();

    // "kelvo VERB: PROBLEM; usage: kelvo VERB ..." on standard error; kExitUsage.
    int UsageFault(std::string_view problem) const;

    // After the verb: a job leaves the handheld as it found it, so the
    // agent goes again when this run copied it there. (The window keeps it
    // until it closes.)
    void LeaveHandheldAsFound();

private:
    const verbs::CommandLine& line_;
    std::vector<std::string> arguments_;
    ProgramResourceSource resources_;
    std::optional<jobs::RapiDeviceLink> device_;
};

// Each verb_<name>.cpp registers its verb with one of these.
using VerbRegistration = verbs::Registration<Session>;

}  // namespace kelvo::cli
