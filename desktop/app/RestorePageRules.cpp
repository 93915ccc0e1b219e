#include "RestorePageRules.h"

#include <kelvo/jobs/restore_file_check.h>
#include <kelvo/resources/Texts.h>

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
    line.replace(QLatin1String("%d"), QString::number(count));
    return line;
}

}  // namespace kelvo::app
