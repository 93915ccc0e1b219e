// kelvo counts FILE: the device and SIM contacts a backup file holds.
#include <kelvo/jobs/restore_file_check.h>

#include <cstdint>
#include <filesystem>

#include "console.h"
#include "exit_codes.h"
#include "session.h"
#include "verbs.h"

namespace kelvo::cli {
namespace {

int RunCounts(const std::string& file) {
    const std::filesystem::path path = file;
    // What a restore refuses is refused here in its words, before any count
    // is printed: counts of a damaged head can be anything, negative ones
    // among them.
    const jobs::RestoreFileCheck check = jobs::CheckRestoreFile(path);
    if (const auto refusal = FileRefusal(check, path))
        return Fail("counts", *refusal, kExitJobFailed);
    Say("device: " + std::to_string(check.deviceCount));
    Say("sim: " + std::to_string(check.simCount));
    return kExitSuccess;
}

const VerbRegistration kCounts{{{"counts", "FILE", "device and SIM contacts in a backup file"},
                                [](verbs::VerbOptions& declared) {
                                    auto file = std::make_shared<std::string>();
                                    declared.Operand("FILE", *file, "a contacts backup file");
                                    return [file](Session&) { return RunCounts(*file); };
                                }}};

}  // namespace
}  // namespace kelvo::cli
