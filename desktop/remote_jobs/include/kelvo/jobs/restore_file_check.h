// What the restore checks of a backup file before anything is sent: its
// head counts and whether the whole file is sound. A restore empties the
// handheld's stores before it reads the file, so a damaged file is refused
// like one without contacts.
#pragma once

#include <cstdint>
#include <filesystem>

namespace kelvo::jobs {

struct RestoreFileCheck {
    // Why the file could not be read at all: 0 when it could, else the errno
    // (EISDIR for a folder). A FIFO, device or socket is `special` and
    // refused unopened, so that nothing waits on it.
    int openError = 0;
    bool special = false;
    // From the file's head (backupfile::ReadBackupHead), as signed numbers.
    std::int32_t deviceCount = 0;
    std::int32_t simCount = 0;
    bool whole = false;  // every record there, within the format's limits
    // Refused with "Invalid file.": unreadable, no contacts, or damaged.
    bool invalid() const {
        return openError != 0 || !whole || std::int64_t{deviceCount} + simCount <= 0;
    }
};

RestoreFileCheck CheckRestoreFile(const std::filesystem::path& path);

}  // namespace kelvo::jobs
