// What the restore checks of a backup file before anything is sent: its
// head counts and whether the whole file is sound. A restore empties the
// handheld's stores before it reads the file, so a damaged file is refused
// like one without contacts.
#pragma once

#include <cstdint>
#include <filesystem>

namespace kelvo::jobs {

struct RestoreFileCheck {
    // From the file's head (backupfile::ReadBackupHead), as signed numbers.
    std::int32_t deviceCount = 0;
    std::int32_t simCount = 0;
    bool whole = false;  // every record there, within the format's limits
    // Refused with "Invalid file.": no contacts, or damaged.
    bool invalid() const { return !whole || deviceCount + simCount <= 0; }
};

RestoreFileCheck CheckRestoreFile(const std::filesystem::path& path);

}  // namespace kelvo::jobs
