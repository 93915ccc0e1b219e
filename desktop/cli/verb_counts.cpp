// kelvo counts FILE: the device and SIM contacts a backup file holds.
#include <kelvo/jobs/restore_file_check.h>

#include <cstdint>
#include <filesystem>

#include "console.h"
#include "exit_codes.h"
#include "session.h"

namespace kelvo::cli {
namespace {

int RunCounts(const std::string& file) {
    const std::filesystem::path path = file;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored))
        return Fail("counts", path.string() + ": no such file", kExitJobFailed);
    const jobs::RestoreFileCheck check = jobs::CheckRestoreFile(path);
    Say("device: " + std::to_string(check.deviceCount));
    Say("sim: " + std::to_string(check.simCount));
    // A file without contacts is merely empty; one that announces contacts
    // and does not hold them whole is damaged. Counts read from a damaged
    // head can be anything, a negative total among them, and their sum need
    // not fit in 32 bits.
    const std::int64_t announced = std::int64_t{check.deviceCount} + check.simCount;
    if (!check.whole && announced != 0)
        return Fail("counts", path.string() + ": the file is damaged", kExitJobFailed);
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
