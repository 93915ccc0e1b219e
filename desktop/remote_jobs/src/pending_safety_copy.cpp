/*
 * Keeps a safety copy in a private temporary folder until Keep places it at its target.
 */
#include <kelvo/files/place_file.h>
#include <kelvo/jobs/pending_safety_copy.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kelvo::jobs {

std::optional<PendingSafetyCopy> PendingSafetyCopy::Create() {
    std::optional<link::PrivateTempDir> folder = link::PrivateTempDir::Create();
    if (!folder) return std::nullopt;
    return PendingSafetyCopy(std::move(*folder));
}

// The path is built from the member, since the parameter has been moved from; folder_ must
// therefore be declared before path_.
PendingSafetyCopy::PendingSafetyCopy(link::PrivateTempDir folder)
    : folder_(std::move(folder)), path_(folder_.path() / "safety-copy.cvs") {}

link::SafetyCopyOutcome PendingSafetyCopy::Keep(const std::filesystem::path& target) {
    std::string why;
    if (files::PlaceFile(path_, target, &why)) return link::SafetyCopyOutcome::Made;
    // PlaceFile gives its reason as text, so it is compared with the system's own wording; a
    // used-up quota counts as a full disk.
    return why == std::strerror(ENOSPC) || why == std::strerror(EDQUOT)
               ? link::SafetyCopyOutcome::NoRoom
               : link::SafetyCopyOutcome::FolderNotWritable;
}

}  // namespace kelvo::jobs
