#pragma once
// What the restore page says of a listed backup before anything is done
// with it: when it was written, its size and its counts, from the file's
// head (the one reader of it, backupfile::ReadBackupHead).

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>

namespace kelvo::app {

struct BackupSummary {
    bool readable = false;  // a head could be read
    qint64 size = 0;
    QDateTime written;  // last modified
    std::uint32_t deviceCount = 0;
    std::uint32_t simCount = 0;
};

BackupSummary ReadBackupSummary(const QString& path);

// Two lines: "Written 1/4/27 7:02 AM, 12.5 KB" and "120 contacts on
// the device, 30 SIM entries", dates and numbers in `locale`; "Invalid
// file." for a file with no head.
QString SummaryText(const BackupSummary& summary, const QLocale& locale);

}  // namespace kelvo::app
