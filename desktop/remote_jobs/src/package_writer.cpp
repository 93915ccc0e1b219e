/*
 * Writes a package resource to a new local file and reports success only when it was written,
 * synced and closed in full.
 */
#include <kelvo/files/local_file.h>
#include <kelvo/jobs/package_writer.h>
#include <unistd.h>

namespace kelvo::jobs {

using files::LocalFile;

bool WritePackageToFile(const link::IResourceSource& resources, const std::filesystem::path& path,
                        int id) {
    const std::optional<std::span<const std::uint8_t>> package =
        resources.Find(kPackageResourceType, id);
    if (!package) return false;
    LocalFile file = LocalFile::CreateExclusive(path);
    if (!file.valid()) return false;
    const bool written = file.WriteAll(*package);
    // Runs after a failed write too, so the file is closed before it is unlinked.
    const bool closed = file.SyncAndClose();
    if (written && closed) return true;
    // A short package must not be sent.
    unlink(path.c_str());
    return false;
}

}  // namespace kelvo::jobs
