#pragma once
// The backups `kelvo backup --auto` makes whenever the handheld is cradled:
// "Automatic backup YYYY-MM-DD HH-MM-SS.cvs" in the data folder, recorded in
// the profile section "AutomaticBackups" as the safety copies are in theirs,
// the newest N kept (the setting "AutomaticBackup/Keep", 10 unless set).
// Only recorded files that are still as the program left them are removed.

#include <kelvo/profile/Profile.h>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <cstddef>

namespace kelvo::profile {

inline constexpr int kAutomaticBackupsKeptByDefault = 10;

// The setting, at least 1; the default where it is missing or not a number.
std::size_t AutomaticBackupsKept(QSettings& profile);

// The newest recorded automatic backup still as it was made; empty when none.
QString LastAutomaticBackup(QSettings& profile);

// Records the automatic backup just made at `path`, removes the oldest ones
// beyond those kept and adds it to the backup catalogue. Returns the paths
// of the files removed.
QStringList KeepAutomaticBackup(QSettings& profile, const QString& path);

}  // namespace kelvo::profile
