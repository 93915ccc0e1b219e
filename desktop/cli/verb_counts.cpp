// kelvo counts FILE: the device and SIM contacts a backup file holds.
#include <jobs/restore_file_check.h>

#include <cstdint>
#include <filesystem>

#include "console.h"
#include "exit_codes.h"
#include "verbs.h"

namespace kelvo::cli {

int RunCounts(const CommandLine& line) {
    if (line.operands.size() != 1 || line.device || line.sim || line.yes)
        return Fail("counts", "usage: kelvo counts FILE", kExitUsage);
    const std::filesystem::path path = line.operands[0];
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

}  // namespace kelvo::cli
