#pragma once
// A backup file on the PC as the user's later restore will find it: whole
// or not, and how many handheld and SIM contacts it holds.

#include <QString>
#include <cstdint>
#include <optional>

namespace kelvo::sessions {

struct BackupFileCounts {
    bool whole = false;
    std::uint32_t deviceCount = 0;
    std::uint32_t simCount = 0;
};

// Nullopt when the file cannot be opened.
std::optional<BackupFileCounts> ReadBackupFileCounts(const QString& path);

}  // namespace kelvo::sessions
