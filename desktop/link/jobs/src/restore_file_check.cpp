#include <kelvo/backupfile/check.h>
#include <kelvo/backupfile/host_file.h>
#include <kelvo/jobs/restore_file_check.h>
#include <kelvo/link/probes.h>

namespace kelvo::jobs {

RestoreFileCheck CheckRestoreFile(const std::filesystem::path& path) {
    RestoreFileCheck result;
    const link::BackupCounts counts = link::ReadBackupCounts(path);
    result.deviceCount = counts.handheld;
    result.simCount = counts.sim;
    backupfile::HostFileSource source;
    if (!source.Open(path)) return result;
    result.whole = backupfile::CheckBackupFile(source).whole();
    return result;
}

}  // namespace kelvo::jobs
