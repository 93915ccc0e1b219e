// A restore's safety copy taken before the user is asked, so that the
// question can say what the handheld holds: RunSafetyCopyJob writes it into
// a private folder of the PC's temporary folder, and only after a yes does
// it move to its name in the data folder. A copy that is not kept goes with
// its folder, so a no leaves nothing behind.
//
//   std::optional<PendingSafetyCopy> pending = PendingSafetyCopy::Create();
//   progress.SetSafetyCopyPath(pending->path());
//   RunSafetyCopyJob(progress, device);         // counts: progress.SafetyCopyCounts()
//   if (!Ask(...)) return;                      // the copy goes with `pending`
//   if (pending->Keep(target) != link::SafetyCopyOutcome::Made) ...
//   RunRestoreJob(restore, device);             // no SafetyCopyPath: not made again
#pragma once

#include <kelvo/link/job_progress.h>
#include <kelvo/link/private_temp_dir.h>

#include <filesystem>
#include <optional>

namespace kelvo::jobs {

class PendingSafetyCopy {
public:
    // None when no private folder can be made.
    static std::optional<PendingSafetyCopy> Create();

    // Where the safety copy job writes the copy.
    const std::filesystem::path& path() const { return path_; }
    // The private folder it lies in, for a message about it.
    const std::filesystem::path& folder() const { return folder_.path(); }

    // Moves the copy to `target`: Made, or why not (NoRoom when the disk is
    // full, else FolderNotWritable); nothing is left at `target` then.
    link::SafetyCopyOutcome Keep(const std::filesystem::path& target);

private:
    explicit PendingSafetyCopy(link::PrivateTempDir folder);

    link::PrivateTempDir folder_;
    std::filesystem::path path_;
};

}  // namespace kelvo::jobs
