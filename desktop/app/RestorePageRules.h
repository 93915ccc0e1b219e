#pragma once
// Rules of the restore page around its job: whether a backup file may be
// restored at all, and how the completion report tells the contacts that
// did not fit on the SIM card.

#include <QString>
#include <cstdint>
#include <optional>

namespace kelvo::app {

struct RestoreFileVerdict {
    std::int32_t deviceCount = 0;  // from the file's head
    std::int32_t simCount = 0;
    // Refused with "Invalid file.": no contacts, or a file that is not whole.
    bool invalid = true;
};

// Reads the head counts and checks the whole file.
RestoreFileVerdict CheckFileForRestore(const QString& path);

// What the restore page says of a file it cannot offer (the program was
// started with it, or a second start handed it over): one it cannot read,
// or no backup file (a folder, a FIFO, a device, a damaged file); none for
// a file it takes. Nothing is waited on.
std::optional<QString> BackupFileRefusal(const QString& path);

// Third line of the completion report: empty for 0, the singular text for
// 1, otherwise the plural text with the count.
QString OddCountLine(std::int32_t count);

}  // namespace kelvo::app
