#include <kelvo/backupfile/check.h>
#include <kelvo/backupfile/host_file.h>
#include <kelvo/jobs/restore_file_check.h>

namespace kelvo::jobs {

RestoreFileCheck CheckRestoreFile(const std::filesystem::path& path) {
    RestoreFileCheck result;
    backupfile::HostFileSource head;
    if (!head.Open(path)) return result;
    const backupfile::BackupHead counts = backupfile::ReadBackupHead(head);
    // The pages hold counts as signed 32-bit numbers.
    result.deviceCount = static_cast<std::int32_t>(counts.deviceCount);
    result.simCount = static_cast<std::int32_t>(counts.simCount);
    backupfile::HostFileSource whole;
    if (!whole.Open(path)) return result;
    result.whole = backupfile::CheckBackupFile(whole).whole();
    return result;
}

}  // namespace kelvo::jobs
