#pragma once
// The safety copies a restore made, as the profile records them, beside the
// backup catalogue: section "SafetyCopies" with "Count", then "File%d",
// "Time%d" and "Size%d" per copy, oldest first; the list ends at the first
// "File%d" missing, whatever "Count" says. Only recorded copies in the data
// folder, named as copies and still as the program left them are ever
// removed; other records are dropped.
//
//   const QString path = NewSafetyCopyPath(dataFolder, LoadText(kTextSafetyCopyPrefix), now);
//   ... the restore job writes it ...
//   for (const QString& removed : KeepSafetyCopy(profile, path)) ...

#include <kelvo/jobs/safety_copy.h>
#include <kelvo/profile/Profile.h>

#include <QDateTime>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <vector>

namespace kelvo::profile {

std::vector<jobs::SafetyCopyRecord> LoadSafetyCopies(QSettings& profile);
// Flushes the profile; false when it could not be written.
bool SaveSafetyCopies(QSettings& profile, const std::vector<jobs::SafetyCopyRecord>& records);

// A path in `folder` that nothing takes yet, for a copy made at local time
// `when`; `prefix` is the translated "Before restore".
QString NewSafetyCopyPath(const QString& folder, const QString& prefix, const QDateTime& when);

// Records the copy just made at `path` (in the data folder), removes the
// oldest copies the program made there beyond the ten it keeps, saves the
// records and adds the copy to the backup catalogue. Returns the paths of
// the files removed.
QStringList KeepSafetyCopy(QSettings& profile, const QString& path);

// The recorded copies still as the program made them, oldest first.
QStringList RecordedSafetyCopies(QSettings& profile);

// The same records for any kind of file the program makes and keeps only
// the newest `keep` of, in its own profile section (the automatic backups).
std::vector<jobs::SafetyCopyRecord> LoadMadeFiles(QSettings& profile, const char* section);
bool SaveMadeFiles(QSettings& profile, const char* section,
                   const std::vector<jobs::SafetyCopyRecord>& records);
QStringList KeepMadeFile(QSettings& profile, const char* section, const QString& path,
                         std::size_t keep);
QStringList RecordedMadeFiles(QSettings& profile, const char* section);

}  // namespace kelvo::profile
