#pragma once
// Rules of the backup page that need no window: when "Backup" is enabled,
// the default name, the target path built from folder and name, the creation
// test before a job, the chooser's name handling and the data folder. The
// main window calls these from its backup-page handlers and shows the
// message boxes they lead to.

#include <kelvo/profile/DataFolder.h>

#include <QDate>
#include <QString>

namespace kelvo::app {

inline constexpr char kBackupExtension[] = ".cvs";
using profile::DataFolderUnder;
using profile::kDataFolderName;
using profile::PrepareDataFolder;

// "Backup" is enabled exactly when there is a name and something to back up.
bool BackupEnabled(const QString& name, bool device, bool sim);

// "Contacts_%d%02d%02d" of the date, e.g. Contacts_20070305.
QString DefaultBackupName(const QDate& date);

// True when text ends in ".cvs", regardless of case.
bool HasBackupExtension(const QString& text);

// A name holding a path separator (either kind) or a NUL names no file in
// the chosen folder; the creation test fails for it.
bool NameRefusedByFileSystem(const QString& name);

struct BackupTarget {
    QString path;         // location + name, ".cvs" appended when missing
    QString displayName;  // the name as the progress dialog shows it
    bool nameRefused = false;
};

// location ends in a separator (as the location edit holds it).
BackupTarget BackupTargetOf(const QString& location, const QString& name);

// Something (file or folder) is at the target path. A refused name never
// names anything, so it meets no overwrite question.
bool TargetExists(const BackupTarget& target);

// Opens the target for writing, creating it when missing and never
// truncating it, then closes it; removes it again when it did not exist
// before (existedBefore from TargetExists). False: "Create File Fail".
bool PassesCreationTest(const BackupTarget& target, bool existedBefore);

// The chooser's initial file name: the name with ".cvs" when it lacks it.
QString ChooserInitialName(const QString& name);

struct ChosenBackupFile {
    QString location;  // up to and including the last separator
    QString name;      // after it, with a ".cvs" extension cut off
};

// Splits the path the chooser returned.
ChosenBackupFile SplitChosenPath(const QString& fullPath);

}  // namespace kelvo::app
