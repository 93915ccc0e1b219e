/*
 * Keeps the known backup files ordered newest first, loads and saves them through the profile, and
 * turns them into lines for display. The profile stores only their paths, so write times are read
 * from disk on each load. A second section remembers files taken off the list, each with its write
 * time then: LoadRestoreCatalogue consults it before merging safety copies, and SaveCatalogue
 * clears what is listed again. AddToCatalogue changes memory only, so a save has to follow for the
 * change to last.
 */
#include <kelvo/profile/BackupCatalogue.h>
#include <kelvo/profile/FilePath.h>
#include <kelvo/profile/SafetyCopies.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <system_error>

namespace kelvo::profile {

namespace {

using profile::FsPath;

// File times count 100 ns units from 1601-01-01; the Unix epoch is this far on.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;

// Index of the first entry strictly older than time (or equal in time and
// ordered before path); the catalogue's size when there is none.
std::size_t PlaceFor(const Catalogue& catalogue, std::uint64_t time, const QString* path) {
    // For times 30, 20, 20 a new 20 without a path gets index 3, behind its equals, which keeps
    // the order of arrival. With a path, equal times run in descending name order: "b" goes before
    // "a".
    for (std::size_t k = 0; k < catalogue.size(); ++k) {
        const CatalogueEntry& entry = catalogue[k];
        if (entry.lastWrite < time) return k;
        if (path && entry.lastWrite == time &&
            QString::compare(*path, entry.path, Qt::CaseInsensitive) > 0)
            return k;
    }
    return catalogue.size();
}

// Path and time together identify a removal, so a file written anew at the same path no longer
// matches it.
struct Removal {
    QString path;
    std::uint64_t lastWrite = 0;
};

std::vector<Removal> LoadRemovals(QSettings& profile) {
    std::vector<Removal> removals;
    profile.beginGroup(QLatin1String(kRemovedFileSection));
    const int count = profile.value(QLatin1String(kCountKey), 0).toInt();
    // The list ends at Count or at the first missing path, whichever comes first; an entry with an
    // unreadable time is merely skipped.
    for (int k = 0; k < count && profile.contains(EntryKey(kFileKey, k)); ++k) {
        bool timeRead = false;
        const qulonglong time = profile.value(EntryKey(kTimeKey, k)).toULongLong(&timeRead);
        const QString path = profile.value(EntryKey(kFileKey, k)).toString();
        if (timeRead && !path.isEmpty()) removals.push_back({path, time});
    }
    profile.endGroup();
    return removals;
}

void StoreRemovals(QSettings& profile, const std::vector<Removal>& removals) {
    profile.beginGroup(QLatin1String(kRemovedFileSection));
    // An empty key removes the whole open group, so a shorter list leaves no old entries behind,
    // and an empty one leaves no section.
    profile.remove(QString());
    if (!removals.empty()) {
        profile.setValue(QLatin1String(kCountKey), static_cast<int>(removals.size()));
        for (std::size_t k = 0; k < removals.size(); ++k) {
            const int index = static_cast<int>(k);
            profile.setValue(EntryKey(kFileKey, index), removals[k].path);
            profile.setValue(EntryKey(kTimeKey, index),
                             static_cast<qulonglong>(removals[k].lastWrite));
        }
    }
    profile.endGroup();
}

bool IsStillRemoved(const Removal& removal) {
    // A vanished file has no time, and an empty optional never equals a value, so its removal
    // counts as over.
    return LastWriteTime(removal.path) == removal.lastWrite;
}

}  // namespace

QString CatalogueValueName(int index) { return profile::EntryKey(profile::kFileKey, index); }

bool SamePcPath(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

std::optional<std::uint64_t> LastWriteTime(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    std::error_code error;
    // The overload with an error code reports a missing or unreachable file without throwing.
    const auto fileTime = std::filesystem::last_write_time(FsPath(path), error);
    if (error) return std::nullopt;
    const auto sinceUnixEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::file_clock::to_sys(fileTime).time_since_epoch());
    // One second after the Unix epoch is 1,000,000,000 ns, so 10,000,000 units, giving
    // 116444736010000000.
    const std::int64_t fileTimeUnits = sinceUnixEpoch.count() / 100 + kUnixEpochAsFileTime;
    return fileTimeUnits < 0 ? 0 : static_cast<std::uint64_t>(fileTimeUnits);
}

Catalogue LoadCatalogue(QSettings& profile) {
    Catalogue catalogue;
    profile.beginGroup(QLatin1String(profile::kCatalogueSection));
    bool countRead = false;
    const int count = profile.value(QLatin1String(profile::kCountKey), 0).toInt(&countRead);
    // A Count that is not a number yields an empty catalogue, just as a missing one does.
    for (int k = 0; countRead && k < count; ++k) {
        // The end mark doubles as the default, so a missing value and a stored "End" leave the
        // loop by the same test.
        const QVariant stored =
            profile.value(CatalogueValueName(k), QLatin1String(profile::kCatalogueEndMark));
        const QString path = stored.canConvert<QString>() ? stored.toString() : QString();
        if (path.isNull() || SamePcPath(path, QLatin1String(profile::kCatalogueEndMark))) break;
        const std::optional<std::uint64_t> time = LastWriteTime(path);
        if (!time) continue;
        const auto place = PlaceFor(catalogue, *time, nullptr);
        catalogue.insert(catalogue.begin() + static_cast<std::ptrdiff_t>(place), {path, *time});
    }
    profile.endGroup();
    return catalogue;
}

bool SaveCatalogue(QSettings& profile, const Catalogue& catalogue) {
    profile.beginGroup(QLatin1String(profile::kCatalogueSection));
    profile.setValue(QLatin1String(profile::kCountKey), static_cast<int>(catalogue.size()));
    for (std::size_t k = 0; k < catalogue.size(); ++k)
        profile.setValue(CatalogueValueName(static_cast<int>(k)), catalogue[k].path);
    // The group must be closed before childGroups is asked, as that looks only below the current
    // group.
    profile.endGroup();
    // A file added again is listed again, so it is no longer removed.
    if (profile.childGroups().contains(QLatin1String(kRemovedFileSection))) {
        std::vector<Removal> removals = LoadRemovals(profile);
        std::erase_if(removals, [&catalogue](const Removal& removal) {
            return !IsStillRemoved(removal) ||
                   std::any_of(catalogue.begin(), catalogue.end(), [&](const CatalogueEntry& e) {
                       return SamePcPath(e.path, removal.path);
                   });
        });
        StoreRemovals(profile, removals);
    }
    profile.sync();
    return profile.status() == QSettings::NoError;
}

bool RecordRemoval(QSettings& profile, const QString& path) {
    const std::optional<std::uint64_t> time = LastWriteTime(path);
    std::vector<Removal> removals = LoadRemovals(profile);
    // Dropping any older record of this path first keeps one record per file; outdated removals of
    // other files go along with it.
    std::erase_if(removals, [&path](const Removal& removal) {
        return SamePcPath(removal.path, path) || !IsStillRemoved(removal);
    });
    if (time) removals.push_back({path, *time});
    StoreRemovals(profile, removals);
    profile.sync();
    return profile.status() == QSettings::NoError;
}

bool WasRemoved(QSettings& profile, const QString& path) {
    const std::optional<std::uint64_t> time = LastWriteTime(path);
    if (!time) return false;
    const std::vector<Removal> removals = LoadRemovals(profile);
    return std::any_of(removals.begin(), removals.end(), [&](const Removal& removal) {
        return SamePcPath(removal.path, path) && removal.lastWrite == *time;
    });
}

Catalogue LoadRestoreCatalogue(QSettings& profile) {
    Catalogue catalogue = LoadCatalogue(profile);
    // Only safety copies are checked against the removals; what the catalogue section itself lists
    // is taken as it stands. Nothing is saved here.
    for (const QString& copy : RecordedSafetyCopies(profile))
        if (!WasRemoved(profile, copy)) AddToCatalogue(catalogue, copy);
    return catalogue;
}

CatalogueAddResult AddToCatalogue(Catalogue& catalogue, const QString& path) {
    const std::optional<std::uint64_t> time = LastWriteTime(path);
    if (!time) return {};

    for (std::size_t k = 0; k < catalogue.size(); ++k) {
        if (!SamePcPath(catalogue[k].path, path)) continue;
        // An unchanged file returns before the clean-up below, so entries whose files vanished
        // stay in this case.
        if (catalogue[k].lastWrite == *time) return {static_cast<int>(k), false};
        // The outdated entry goes before the new place is sought, so the path stays listed once
        // and the index fits the shortened list.
        catalogue.erase(catalogue.begin() + static_cast<std::ptrdiff_t>(k));
        break;
    }
    const auto place = PlaceFor(catalogue, *time, &path);
    catalogue.insert(catalogue.begin() + static_cast<std::ptrdiff_t>(place), {path, *time});

    // Refill: files that vanished since they were catalogued leave it now.
    Catalogue kept;
    kept.reserve(catalogue.size());
    // The index is counted anew among the kept entries: a file inserted at 3 with one vanished
    // entry ahead of it ends up at 2. It stays -1 if the file itself disappears in the meantime.
    int index = -1;
    for (CatalogueEntry& entry : catalogue) {
        if (!LastWriteTime(entry.path)) continue;
        if (SamePcPath(entry.path, path)) index = static_cast<int>(kept.size());
        kept.push_back(std::move(entry));
    }
    catalogue = std::move(kept);
    return {index, true};
}

QString DisplayName(const QString& path) {
    // Both separators count on every platform. Without one the index is -1 and the whole name is
    // used; "/data/Mine.v2.cvs" gives "Mine.v2".
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = path.mid(separator + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    return name;
}

RestoreList RestoreListOf(const Catalogue& catalogue) {
    struct Seen {
        QString firstSpelling;
        int repeats = 0;
    };
    std::map<QString, Seen> seen;  // by case-folded display name

    RestoreList list;
    for (const CatalogueEntry& entry : catalogue) {
        const QString name = DisplayName(entry.path);
        // An existing key keeps its first spelling, so files named Mine, MINE and mine show as
        // "Mine", "Mine(1)" and "Mine(2)".
        auto [it, first] = seen.try_emplace(name.toCaseFolded(), Seen{name, 0});
        if (first)
            list.lines.append(name);
        else
            list.lines.append(QStringLiteral("%1(%2)").arg(it->second.firstSpelling,
                                                           QString::number(++it->second.repeats)));
        // One path per line, in the same order, lets a line's index find its file even where names
        // repeat.
        list.paths.append(entry.path);
    }
    list.selected = catalogue.empty() ? -1 : 0;
    return list;
}

bool CatalogueFile(QSettings& profile, const QString& path) {
    // This starts from the stored catalogue alone, without merging safety copies. Saving also ends
    // an earlier removal of the file, since the catalogue now holds it; if the file does not
    // exist, the rest is still saved.
    Catalogue catalogue = LoadCatalogue(profile);
    AddToCatalogue(catalogue, path);
    return SaveCatalogue(profile, catalogue);
}

}  // namespace kelvo::profile
