#pragma once
// Where the program's profile lives: the settings of the current user under
// the company key and the profile name, shared by the desktop program and
// `kelvo`; and every section and key of it. Their names are contracts: older
// and newer copies of the program read the same file.

#include <QSettings>
#include <QString>

namespace kelvo::profile {

inline constexpr const char* kCompanyKey = "Brumfel";
inline constexpr const char* kProfileName = "KelvoAssistant";

// The sections: each holds "Count" and, for entry k (from 0), keys with k
// after them ("File0", "Size0").
// The backup catalogue, the files the restore list offers: File.
inline constexpr char kCatalogueSection[] = "RestoreFiles";
// The safety copies restores made, oldest first: File, Time, Size.
inline constexpr char kSafetyCopySection[] = "SafetyCopies";
// The backups written, to tell a changed one: File, Size, Sha256, Written.
inline constexpr char kBackupRecordSection[] = "BackupRecords";
// The backups `kelvo backup --auto` made, oldest first: File, Time, Size.
inline constexpr char kAutomaticBackupSection[] = "AutomaticBackups";
// The files the user took off the restore list, so that no record of them
// brings them back: File, Time (the file's last write then).
inline constexpr char kRemovedFileSection[] = "RemovedFiles";
// How many automatic backups are kept (a number; AutomaticBackups.h has the
// default).
inline constexpr char kAutomaticBackupsKeptSetting[] = "AutomaticBackup/Keep";
// The address-book server the restore list last sent to or added from: its
// address, the user, and the certificates (PEM) trusted for it instead of
// the system's (empty: the system's).
inline constexpr char kAddressBookUrlSetting[] = "AddressBook/Url";
inline constexpr char kAddressBookUserSetting[] = "AddressBook/User";
inline constexpr char kAddressBookCaFileSetting[] = "AddressBook/CaFile";

inline constexpr char kCountKey[] = "Count";
inline constexpr char kFileKey[] = "File";        // the file's path
inline constexpr char kTimeKey[] = "Time";        // last write, 100 ns units since 1601 (UTC)
inline constexpr char kSizeKey[] = "Size";        // bytes
inline constexpr char kSha256Key[] = "Sha256";    // lower-case hex
inline constexpr char kWrittenKey[] = "Written";  // seconds since 1970 (UTC)
// A catalogue's path key that reads this ends the catalogue early.
inline constexpr char kCatalogueEndMark[] = "End";

// `key` of entry `index`: EntryKey(kFileKey, 2) is "File2".
inline QString EntryKey(const char* key, int index) {
    return QLatin1String(key) + QString::number(index);
}

inline QSettings OpenProfile() {
    return QSettings(QString::fromLatin1(kCompanyKey), QString::fromLatin1(kProfileName));
}

}  // namespace kelvo::profile
