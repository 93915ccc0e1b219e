#include <kelvo/profile/BackupRecords.h>
#include <kelvo/profile/RecordCheck.h>
#include <nettle/sha2.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvo::profile {
namespace {

// How a file is written down in its record.
QString Key(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// The file itself: found through a link, a hard link or another spelling.
// A recorded path that names no file any more matches no other file, so a
// number the system gave again to an unrelated file is never taken for it.
bool SameFile(const QString& recorded, const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && QFileInfo(recorded).canonicalFilePath() == canonical) return true;
    struct stat a {};
    struct stat b {};
    return stat(QFile::encodeName(recorded).constData(), &a) == 0 &&
           stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

std::string Stored(QSettings& profile, const char* kind, int index) {
    return profile.value(EntryKey(kind, index)).toString().toStdString();
}

std::vector<BackupRecord> LoadRecords(QSettings& profile) {
    std::vector<BackupRecord> records;
    profile.beginGroup(QLatin1String(kBackupRecordSection));
    const int count = profile.value(QLatin1String(kCountKey), 0).toInt();
    // The records end at the first one missing, whatever the count claims.
    for (int k = 0; k < count && profile.contains(EntryKey(kFileKey, k)); ++k) {
        const QString path = profile.value(EntryKey(kFileKey, k)).toString();
        const std::optional<RecordedFile> parsed =
            ParseRecord(Stored(profile, kSizeKey, k), Stored(profile, kSha256Key, k),
                        Stored(profile, kWrittenKey, k));
        // A record that cannot be read vouches for nothing.
        if (path.isEmpty() || !parsed) continue;
        BackupRecord record{path, parsed->size, QByteArray::fromStdString(parsed->sha256), {}};
        if (parsed->written)
            record.written = QDateTime::fromSecsSinceEpoch(*parsed->written, Qt::UTC);
        records.push_back(std::move(record));
    }
    profile.endGroup();
    return records;
}

bool SaveRecords(QSettings& profile, const std::vector<BackupRecord>& records, ProfileWrite write) {
    profile.beginGroup(QLatin1String(kBackupRecordSection));
    profile.remove(QString());
    profile.setValue(QLatin1String(kCountKey), static_cast<int>(records.size()));
    for (std::size_t k = 0; k < records.size(); ++k) {
        const int index = static_cast<int>(k);
        profile.setValue(EntryKey(kFileKey, index), records[k].path);
        profile.setValue(EntryKey(kSizeKey, index), records[k].size);
        profile.setValue(EntryKey(kSha256Key, index), QString::fromLatin1(records[k].sha256));
        // A record kept from before records had a time stays without one.
        if (records[k].written.isValid())
            profile.setValue(EntryKey(kWrittenKey, index), records[k].written.toSecsSinceEpoch());
    }
    profile.endGroup();
    if (write == ProfileWrite::Now) profile.sync();
    return profile.status() == QSettings::NoError;
}

// The file's SHA-256 in lower-case hex, read to its end; empty when a read
// failed. A whole backup is hashed after every backup and before every
// restore: through Nettle, which uses the processor's SHA instructions and,
// unlike libcrypto, needs no start-up of its own (loading libcrypto's
// configuration and providers cost a quarter of a small backup's `kelvo`).
QByteArray Sha256Hex(QFile& file) {
    sha256_ctx context;
    sha256_init(&context);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0) return {};
        if (got == 0) break;
        sha256_update(&context, static_cast<std::size_t>(got),
                      reinterpret_cast<const std::uint8_t*>(block.constData()));
    }
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    return QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex();
}

}  // namespace

std::optional<BackupRecord> MeasureBackup(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray digest = Sha256Hex(file);
    // Even an empty file has a digest of 64 digits, so an empty one can only mean failure.
    if (digest.isEmpty()) return std::nullopt;
    return BackupRecord{Key(path), file.size(), std::move(digest), {}};
}

bool RecordBackup(QSettings& profile, const QString& path, const QDateTime& written,
                  ProfileWrite write) {
    std::optional<BackupRecord> measured = MeasureBackup(path);
    if (!measured) return false;
    measured->written = written.toUTC();
    std::vector<BackupRecord> kept;
    for (BackupRecord& record : LoadRecords(profile)) {
        if (!QFileInfo::exists(record.path) || SameFile(record.path, path)) continue;
        kept.push_back(std::move(record));
    }
    kept.push_back(std::move(*measured));
    return SaveRecords(profile, kept, write);
}

BackupCheck CheckBackup(QSettings& profile, const QString& path) {
    for (const BackupRecord& record : LoadRecords(profile)) {
        if (record.path != Key(path) && !SameFile(record.path, path)) continue;
        std::optional<MeasuredFile> now;
        if (const std::optional<BackupRecord> measured = MeasureBackup(path))
            now = MeasuredFile{measured->size, measured->sha256.toStdString()};
        const RecordedFile recorded{record.size, record.sha256.toStdString(), std::nullopt};
        const bool same = GateRestore(recorded, now) == RestoreGate::Go;
        return {same ? BackupState::AsWritten : BackupState::Changed, record.written};
    }
    return {};
}

QString WrittenDate(const QDateTime& written) {
    return QLocale().toString(written.toLocalTime(), QLocale::ShortFormat);
}

}  // namespace kelvo::profile
