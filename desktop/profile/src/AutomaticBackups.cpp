/*
 * Applies the keep setting to the automatic backups, whose records and catalogue entries are
 * handled by the shared helpers.
 */
#include <kelvo/profile/AutomaticBackups.h>
#include <kelvo/profile/BackupCatalogue.h>
#include <kelvo/profile/SafetyCopies.h>

namespace kelvo::profile {

std::size_t AutomaticBackupsKept(QSettings& profile) {
    bool read = false;
    const int kept = profile.value(QLatin1String(kAutomaticBackupsKeptSetting)).toInt(&read);
    // A missing value, "abc", 0 and -3 all give 10, while 1 is accepted.
    return static_cast<std::size_t>(read && kept >= 1 ? kept : kAutomaticBackupsKeptByDefault);
}

QString LastAutomaticBackup(QSettings& profile) {
    const QStringList made = RecordedMadeFiles(profile, kAutomaticBackupSection);
    // The records run oldest first, so the last one is the newest.
    return made.isEmpty() ? QString() : made.last();
}

QStringList KeepAutomaticBackup(QSettings& profile, const QString& path) {
    const QStringList removed =
        KeepMadeFile(profile, kAutomaticBackupSection, path, AutomaticBackupsKept(profile));
    // The catalogue leaves out files that are gone as it is read.
    CatalogueFile(profile, path);
    return removed;
}

}  // namespace kelvo::profile
