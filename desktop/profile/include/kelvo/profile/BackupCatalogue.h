#pragma once
// The backup catalogue: the backup files the program knows of, newest first,
// kept in the profile section "RestoreFiles" ("Count", "File0" ...). The main
// window owns one Catalogue; it loads it at start-up (LoadRestoreCatalogue),
// shows RestoreListOf() in the restore list (a list index is a catalogue
// index), calls AddToCatalogue after a backup or "Add..." and SaveCatalogue
// after that, and RecordRemoval before it saves a line taken off.

#include <kelvo/profile/Profile.h>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelvo::profile {

struct CatalogueEntry {
    QString path;
    // Last-write time as a file time: 100 ns units since 1601-01-01 UTC.
    std::uint64_t lastWrite = 0;

    friend bool operator==(const CatalogueEntry&, const CatalogueEntry&) = default;
};

using Catalogue = std::vector<CatalogueEntry>;

// "File%d" with the entry's index.
QString CatalogueValueName(int index);

// PC paths are compared without regard to case.
bool SamePcPath(const QString& a, const QString& b);

// The file's last-write time; nullopt when nothing exists at the path.
std::optional<std::uint64_t> LastWriteTime(const QString& path);

// Reads the catalogue from the profile's "RestoreFiles" section. Stops at
// the first path value that is missing (or reads "End"); leaves out files
// that no longer exist; orders newest first, equal times in profile order.
// The profile itself is not changed.
Catalogue LoadCatalogue(QSettings& profile);

// Writes "Count" and File0 ... File<Count-1>; values of a longer, older
// catalogue are left as they are (they are never read). A file the user
// removed (RecordRemoval) that the catalogue holds again, or that is no
// longer as it was removed, is no longer counted as removed. Flushes the
// profile; false when it could not be written.
bool SaveCatalogue(QSettings& profile, const Catalogue& catalogue);

// The user took the file at `path` off the restore list: the file stays on
// disk, and so do the records other work keeps of it (the safety copies',
// the automatic backups', the digests), but none of them brings it back to
// the list. Adding it again, or a new file at its path, does. Flushes the
// profile; false when it could not be written.
bool RecordRemoval(QSettings& profile, const QString& path);

// True while the file at `path` is one the user took off the list, still
// with the last-write time it had then.
bool WasRemoved(QSettings& profile, const QString& path);

// What the restore list offers: the catalogue, and the recorded safety
// copies it lacks (copies of older versions are recorded only), except
// those the user took off the list.
Catalogue LoadRestoreCatalogue(QSettings& profile);

struct CatalogueAddResult {
    int index = -1;         // index of the file in the catalogue; -1 when it does not exist
    bool refilled = false;  // the catalogue changed: refill the list and select index
};

// Adds (or moves to its place by time) the file at path. A file already
// catalogued with the same last-write time changes nothing (refilled is
// false). Otherwise entries whose files vanished are dropped as well.
CatalogueAddResult AddToCatalogue(Catalogue& catalogue, const QString& path);

// The catalogue of the profile with the file at `path` added, saved: a
// backup written or made elsewhere (`kelvo backup`, an automatic backup)
// joins the window's list. False when the profile could not be written.
bool CatalogueFile(QSettings& profile, const QString& path);

// The text after the last path separator, cut before its last dot.
QString DisplayName(const QString& path);

// What the restore list shows, line by line in catalogue order: display
// names, repeats (regardless of case) as "%s(%d)" with the first one's
// spelling and a running number from 1.
struct RestoreList {
    QStringList lines;
    QStringList paths;
    int selected = -1;  // first filling: the newest line, -1 when empty
};

RestoreList RestoreListOf(const Catalogue& catalogue);

}  // namespace kelvo::profile
