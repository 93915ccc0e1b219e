#include <kelvo/backupfile/check.h>
#include <kelvo/backupfile/host_file.h>
#include <kelvo/base/regular_file.h>
#include <kelvo/jobs/restore_file_check.h>

#include <cerrno>

namespace kelvo::jobs {

RestoreFileCheck CheckRestoreFile(const std::filesystem::path& path) {
    RestoreFileCheck result;
    // Why a file is refused unread; the readers below refuse the same.
    if (const base::RegularFileOpen opened = base::OpenRegularFile(path); !opened.ok()) {
        result.openError = opened.error;
        result.special = opened.special;
        return result;
    }
    backupfile::HostFileSource head;
    if (!head.Open(path)) {
        result.openError = errno;
        return result;
    }
    const backupfile::BackupHead counts = backupfile::ReadBackupHead(head);
    // The pages hold counts as signed 32-bit numbers.
    result.deviceCount = static_cast<std::int32_t>(counts.deviceCount);
    result.simCount = static_cast<std::int32_t>(counts.simCount);
    backupfile::HostFileSource whole;
    if (!whole.Open(path)) {
        result.openError = errno;
        return result;
    }
    result.whole = backupfile::CheckBackupFile(whole).whole();
    return result;
}

}  // namespace kelvo::jobs
