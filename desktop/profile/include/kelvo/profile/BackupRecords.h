#pragma once
// The size and SHA-256 of every backup the program wrote, as the profile
// records them beside the catalogue: section "BackupRecords" with "Count",
// then "File%d", "Size%d", "Sha256%d" (lower-case hex) and "Written%d"
// (seconds since 1970, UTC; a record without it still reads) per file; the
// list ends at the first "File%d" missing. A file with a record can
// later be told apart from one that changed since it was written.
//
//   RecordBackup(profile, target, QDateTime::currentDateTimeUtc());
//   if (CheckBackup(profile, file).state == BackupState::Changed) ...

#include <kelvo/profile/Profile.h>

#include <QByteArray>
#include <QDateTime>
#include <QSettings>
#include <QString>
#include <optional>

namespace kelvo::profile {

struct BackupRecord {
    QString path;
    qint64 size = 0;
    QByteArray sha256;  // lower-case hex
    QDateTime written;  // UTC; invalid for a record made without a time
};

// The file's size and digest as it is now; none when it cannot be read.
std::optional<BackupRecord> MeasureBackup(const QString& path);

// When a change reaches the profile file: before the call returns (Now), or
// with the caller's next sync (WithNextSync), which then writes it with the
// caller's own changes in one write: each write locks, writes and syncs the
// file anew.
enum class ProfileWrite { Now, WithNextSync };

// Records the file just written at `path` (in place of an older record of
// it), dropping the records of files that are gone. Flushes the profile
// unless told to wait for the next sync; false when the file could not be
// read or the profile not written.
bool RecordBackup(QSettings& profile, const QString& path, const QDateTime& written,
                  ProfileWrite write = ProfileWrite::Now);

enum class BackupState { Unrecorded, AsWritten, Changed };
struct BackupCheck {
    BackupState state = BackupState::Unrecorded;
    QDateTime written;  // of the record; invalid when it has none
};
// Whether `path` is still as the program wrote it; a file without a record
// is Unrecorded, one that cannot be read any more Changed. The record is
// found by the file itself (its canonical path, or the device and inode of
// a recorded path still there), so a link to a file finds its record.
BackupCheck CheckBackup(QSettings& profile, const QString& path);

// A record's time as the user's locale writes a date and time, local time.
QString WrittenDate(const QDateTime& written);

}  // namespace kelvo::profile
