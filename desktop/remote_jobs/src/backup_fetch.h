// The handheld's contacts fetched into a PC file through the agent's backup:
// the part the backup job and a restore's safety copy share. The file is
// written beside the target under a temporary name and moved over it only
// when it has arrived whole, so a fetch that fails leaves the target as it
// was and nothing beside it.
#pragma once

#include <kelvo/backupfile/check.h>
#include <kelvo/jobs/device_link.h>
#include <kelvo/jobs/job_timing.h>
#include <kelvo/link/job_progress.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace kelvo::jobs {

enum class FetchEnd {
    Done,
    Cancelled,
    FolderNotWritable,  // the temporary file could not be made, written or moved
    NoRoom,             // the disk filled up
    HandheldFailed,     // the agent or the handheld let the fetch down
    NotWhole,           // the fetched file failed the whole-file check
};

// What a fetched file must hold to be a complete copy of the handheld: it
// passes the whole-file check, has the sections asked for and every record
// the agent announced in "TotalItem" (an agent that could not read a
// contact or a store leaves it out of a file that is otherwise whole).
struct CompleteCopy {
    bool device = true;
    bool sim = false;
};

struct FetchRequest {
    std::u16string_view command;  // the agent's backup command word
    std::filesystem::path target;
    std::optional<CompleteCopy> complete;  // refuse anything less than that
};

// Deploys the agent when needed, runs its backup and fetches the result.
// `buffer` is the job's transfer buffer. A fetch asked to be complete
// leaves the whole-file check it made of the file in `checked` (when
// given), so that nothing needs to read the file again for its counts.
FetchEnd FetchBackup(link::JobProgress& progress, IDeviceLink& device, const FetchRequest& request,
                     std::uint8_t* buffer, const JobTiming& timing,
                     backupfile::FileCheck* checked = nullptr);

}  // namespace kelvo::jobs
