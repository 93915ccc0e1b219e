/*
 * Turns the results of jobs::CheckRestoreFile and a count of contacts into what the restore page
 * needs: a verdict, a refusal text or a report line. Nothing is kept between calls, so the file is
 * checked afresh each time.
 */
#include "RestorePageRules.h"

#include <kelvo/jobs/restore_file_check.h>
#include <kelvo/profile/FilePath.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>

#include <cstring>

namespace kelvo::app {

namespace {}  // namespace

RestoreFileVerdict CheckFileForRestore(const QString& path) {
    RestoreFileVerdict verdict;
    const jobs::RestoreFileCheck check = jobs::CheckRestoreFile(path.toStdString());
    verdict.deviceCount = check.deviceCount;
    verdict.simCount = check.simCount;
    verdict.invalid = check.invalid();
    return verdict;
}

std::optional<QString> BackupFileRefusal(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const jobs::RestoreFileCheck check = jobs::CheckRestoreFile(kelvo::profile::FsPath(path));
    // An open error on a special file is passed over here, so that such a file gets the
    // invalid-file text below rather than a system error.
    if (check.openError != 0 && !check.special)
        return resources::FillText(resources::LoadText(resources::kTextCannotRead),
                                   {path, QString::fromLocal8Bit(std::strerror(check.openError))});
    if (check.special || check.invalid())
        return resources::LoadText(resources::kTextInvalidFileLine);
    return std::nullopt;
}

QString OddCountLine(std::int32_t count) {
    if (count == 0) {
        return {};
    }
    if (count == 1) {
        return resources::LoadText(resources::kTextOddCountOne);
    }
    // The text may come from a language module: only its "%d" is filled in,
    // it is never used as a format of its own.
    QString line = resources::LoadText(resources::kTextOddCountMany);
    // For a count of 3, "%d" becomes "3"; a text without "%d" stays as it is.
    line.replace(QLatin1String("%d"), QString::number(count));
    return line;
}

}  // namespace kelvo::app
