/*
 * Gathers what one backup file tells of itself, size and time from the file system and the counts
 * from its head, and turns that into the text a user reads. Each early return leaves `readable`
 * false, and the text is chosen by that flag before another field is used.
 */
#include "BackupSummary.h"

#include <kelvo/backupfile/check.h>
#include <kelvo/backupfile/host_file.h>
#include <kelvo/resources/Texts.h>

#include <QFile>
#include <QFileInfo>

namespace kelvo::app {

BackupSummary ReadBackupSummary(const QString& path) {
    BackupSummary summary;
    const QFileInfo info(path);
    if (!info.isFile()) return summary;
    // Set before the file is opened, so a file that exists but has no readable head still carries
    // its size and time.
    summary.size = info.size();
    summary.written = info.lastModified();
    backupfile::HostFileSource source;
    if (!source.Open(std::filesystem::path(QFile::encodeName(path).toStdString()))) return summary;
    const backupfile::BackupHead head = backupfile::ReadBackupHead(source);
    summary.readable = head.readable;
    summary.deviceCount = head.deviceCount;
    summary.simCount = head.simCount;
    return summary;
}

QString SummaryText(const BackupSummary& summary, const QLocale& locale) {
    if (!summary.readable) return resources::LoadText(resources::kTextInvalidFileLine);
    const QString written = resources::LoadText(resources::kTextContentsWritten)
                                .arg(locale.toString(summary.written, QLocale::ShortFormat),
                                     locale.formattedDataSize(summary.size));
    const QString counts =
        resources::LoadText(resources::kTextContentsCounts)
            .arg(locale.toString(summary.deviceCount), locale.toString(summary.simCount));
    return written + u'\n' + counts;
}

}  // namespace kelvo::app
