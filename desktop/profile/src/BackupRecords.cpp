#include <kelvo/profile/BackupRecords.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace kelvo::profile {
namespace {

constexpr char kCountValue[] = "Count";

QString ValueName(const char* kind, int index) {
    return QLatin1String(kind) + QString::number(index);
}

// The same file however it was named.
QString Key(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

std::vector<BackupRecord> LoadRecords(QSettings& profile) {
    std::vector<BackupRecord> records;
    profile.beginGroup(QLatin1String(kBackupRecordSection));
    const int count = profile.value(QLatin1String(kCountValue), 0).toInt();
    for (int k = 0; k < count; ++k) {
        BackupRecord record;
        record.path = profile.value(ValueName("File", k)).toString();
        bool sizeRead = false;
        bool timeRead = false;
        record.size = profile.value(ValueName("Size", k)).toLongLong(&sizeRead);
        record.sha256 = profile.value(ValueName("Sha256", k)).toString().toLatin1();
        const qint64 written = profile.value(ValueName("Written", k)).toLongLong(&timeRead);
        // A record that cannot be read whole vouches for nothing.
        if (record.path.isEmpty() || !sizeRead || !timeRead || record.sha256.size() != 64) continue;
        record.written = QDateTime::fromSecsSinceEpoch(written, Qt::UTC);
        records.push_back(std::move(record));
    }
    profile.endGroup();
    return records;
}

bool SaveRecords(QSettings& profile, const std::vector<BackupRecord>& records) {
    profile.beginGroup(QLatin1String(kBackupRecordSection));
    profile.remove(QString());
    profile.setValue(QLatin1String(kCountValue), static_cast<int>(records.size()));
    for (std::size_t k = 0; k < records.size(); ++k) {
        const int index = static_cast<int>(k);
        profile.setValue(ValueName("File", index), records[k].path);
        profile.setValue(ValueName("Size", index), records[k].size);
        profile.setValue(ValueName("Sha256", index), QString::fromLatin1(records[k].sha256));
        profile.setValue(ValueName("Written", index), records[k].written.toSecsSinceEpoch());
    }
    profile.endGroup();
    profile.sync();
    return profile.status() == QSettings::NoError;
}

}  // namespace

std::optional<BackupRecord> MeasureBackup(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&file)) return std::nullopt;
    return BackupRecord{Key(path), file.size(), digest.result().toHex(), {}};
}

bool RecordBackup(QSettings& profile, const QString& path, const QDateTime& written) {
    std::optional<BackupRecord> measured = MeasureBackup(path);
    if (!measured) return false;
    measured->written = written.toUTC();
    std::vector<BackupRecord> kept;
    for (BackupRecord& record : LoadRecords(profile)) {
        if (record.path == measured->path || !QFileInfo::exists(record.path)) continue;
        kept.push_back(std::move(record));
    }
    kept.push_back(std::move(*measured));
    return SaveRecords(profile, kept);
}

BackupCheck CheckBackup(QSettings& profile, const QString& path) {
    const QString key = Key(path);
    for (const BackupRecord& record : LoadRecords(profile)) {
        if (record.path != key) continue;
        const std::optional<BackupRecord> now = MeasureBackup(path);
        const bool same = now && now->size == record.size && now->sha256 == record.sha256;
        return {same ? BackupState::AsWritten : BackupState::Changed, record.written};
    }
    return {};
}

}  // namespace kelvo::profile
