/*
 * Opens the path as a byte source and passes on the library's verdict and counts, so a file that
 * opens but fails the check still yields a result.
 */
#include "BackupFileCounts.h"

#include <kelvo/backupfile/check.h>
#include <kelvo/backupfile/host_file.h>

namespace kelvo::sessions {

std::optional<BackupFileCounts> ReadBackupFileCounts(const QString& path) {
    backupfile::HostFileSource source;
    if (!source.Open(std::filesystem::path(path.toStdString()))) return std::nullopt;
    const backupfile::FileCheck check = backupfile::CheckBackupFile(source);
    return BackupFileCounts{check.whole(), check.deviceCount, check.simCount};
}

}  // namespace kelvo::sessions
