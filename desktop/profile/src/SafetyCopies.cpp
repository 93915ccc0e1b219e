/*
 * Keeps lists of files the program made in the profile, one list per settings section, with the
 * path, last write time and size of each file. The functions that take a section do the work, and
 * the safety copy ones call them with their own section. A file must be written between
 * NewSafetyCopyPath and KeepSafetyCopy, as its record is made from nothing but its path. Each
 * change loads the whole list and saves it whole.
 */
#include <kelvo/profile/BackupCatalogue.h>
#include <kelvo/profile/FilePath.h>
#include <kelvo/profile/SafetyCopies.h>

#include <QFile>
#include <filesystem>
#include <system_error>

namespace kelvo::profile {
namespace {}  // namespace

std::vector<jobs::SafetyCopyRecord> LoadSafetyCopies(QSettings& profile) {
    return LoadMadeFiles(profile, kSafetyCopySection);
}

// With a count of 5 and no file entry at index 2, only 0 and 1 are looked at; if the size at 0 is
// unreadable, that record alone is skipped and 1 is still returned.
std::vector<jobs::SafetyCopyRecord> LoadMadeFiles(QSettings& profile, const char* section) {
    std::vector<jobs::SafetyCopyRecord> records;
    profile.beginGroup(QLatin1String(section));
    const int count = profile.value(QLatin1String(kCountKey), 0).toInt();
    // The count is only what the section claims: the records end at the
    // first one missing, as a count of any size would otherwise be walked.
    for (int k = 0; k < count && profile.contains(EntryKey(kFileKey, k)); ++k) {
        const QString path = profile.value(EntryKey(kFileKey, k)).toString();
        // A failed conversion gives 0 as well, so the flags tell a garbled number from a real 0.
        bool timeRead = false;
        bool sizeRead = false;
        const qint64 time = profile.value(EntryKey(kTimeKey, k)).toLongLong(&timeRead);
        const qulonglong size = profile.value(EntryKey(kSizeKey, k)).toULongLong(&sizeRead);
        // A record that cannot be read whole names no file of ours.
        if (path.isEmpty() || !timeRead || !sizeRead) continue;
        records.push_back({FsPath(path), time, size});
    }
    profile.endGroup();
    return records;
}

bool SaveSafetyCopies(QSettings& profile, const std::vector<jobs::SafetyCopyRecord>& records) {
    return SaveMadeFiles(profile, kSafetyCopySection, records);
}

bool SaveMadeFiles(QSettings& profile, const char* section,
                   const std::vector<jobs::SafetyCopyRecord>& records) {
    // The group has to be open before the removal: an empty key clears the current group, which
    // without one is the whole profile.
    profile.beginGroup(QLatin1String(section));
    profile.remove(QString());  // no record of a longer list is left behind
    profile.setValue(QLatin1String(kCountKey), static_cast<int>(records.size()));
    // Numbered from 0 without gaps, since loading stops at the first index missing.
    for (std::size_t k = 0; k < records.size(); ++k) {
        const int index = static_cast<int>(k);
        profile.setValue(EntryKey(kFileKey, index), PcPath(records[k].path));
        profile.setValue(EntryKey(kTimeKey, index), static_cast<qint64>(records[k].lastWrite));
        profile.setValue(EntryKey(kSizeKey, index), static_cast<qulonglong>(records[k].size));
    }
    profile.endGroup();
    // A write error may show in the status only once the values are flushed. The status keeps the
    // first error met, so an earlier one also gives false here.
    profile.sync();
    return profile.status() == QSettings::NoError;
}

QString NewSafetyCopyPath(const QString& folder, const QString& prefix, const QDateTime& when) {
    const QDate date = when.date();
    const QTime time = when.time();
    const jobs::LocalDateTime stamp{date.year(), date.month(),  date.day(),
                                    time.hour(), time.minute(), time.second()};
    // A name counts as taken unless the system says nothing is there: a dangling link does, as
    // links are not followed, and so does a path whose status cannot be read. Nothing is created
    // here to reserve the name.
    const std::filesystem::path path = jobs::SafetyCopyPath(
        FsPath(folder), prefix.toStdU16String(), stamp, [](const std::filesystem::path& p) {
            std::error_code error;
            return std::filesystem::symlink_status(p, error).type() !=
                   std::filesystem::file_type::not_found;
        });
    return PcPath(path);
}

QStringList KeepSafetyCopy(QSettings& profile, const QString& path) {
    const QStringList removed =
        KeepMadeFile(profile, kSafetyCopySection, path, jobs::kSafetyCopiesKept);
    // The catalogue leaves out files that are gone as it is read.
    CatalogueFile(profile, path);
    return removed;
}

QStringList KeepMadeFile(QSettings& profile, const char* section, const QString& path,
                         std::size_t keep) {
    const std::optional<jobs::SafetyCopyRecord> made = jobs::RecordSafetyCopy(FsPath(path));
    // The list stays untouched then, and the caller gets the same empty result as when no file was
    // removed.
    if (!made) return {};
    const jobs::SafetyCopyUpdate update =
        jobs::AddSafetyCopy(LoadMadeFiles(profile, section), *made, keep);
    SaveMadeFiles(profile, section, update.records);
    QStringList removed;
    for (const std::filesystem::path& gone : update.removed) removed << PcPath(gone);
    return removed;
}

QStringList RecordedSafetyCopies(QSettings& profile) {
    return RecordedMadeFiles(profile, kSafetyCopySection);
}

QStringList RecordedMadeFiles(QSettings& profile, const char* section) {
    QStringList paths;
    // A record that fails either test is passed over but stays in the section, as nothing is
    // written here.
    for (const jobs::SafetyCopyRecord& record : LoadMadeFiles(profile, section))
        if (jobs::IsSafetyCopyName(record.path.filename()) && jobs::IsUnchangedSafetyCopy(record))
            paths << PcPath(record.path);
    return paths;
}

}  // namespace kelvo::profile
