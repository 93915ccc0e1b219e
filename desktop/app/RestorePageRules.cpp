#include "RestorePageRules.h"

#include "JobsRegistration.h"

#include <resources/Texts.h>

#ifdef KELVO_HAVE_JOBS
#include <jobs/restore_file_check.h>
#include <jobs/restore_job.h>
#else
#include <link/probes.h>
#endif

namespace kelvo::app {

namespace {

constexpr int kManyNotRestored = 588;
constexpr int kOneNotRestored = 589;

}  // namespace

bool HaveRemoteJobs() {
#ifdef KELVO_HAVE_JOBS
    return true;
#else
    return false;
#endif
}

RestoreFileVerdict CheckFileForRestore(const QString& path) {
    RestoreFileVerdict verdict;
#ifdef KELVO_HAVE_JOBS
    const jobs::RestoreFileCheck check = jobs::CheckRestoreFile(path.toStdString());
    verdict.deviceCount = check.deviceCount;
    verdict.simCount = check.simCount;
    verdict.invalid = check.invalid();
#else
    // Without the jobs library only the head can be judged (and no restore
    // job runs anyway).
    const link::BackupCounts counts = link::ReadBackupCounts(path.toStdString());
    verdict.deviceCount = counts.handheld;
    verdict.simCount = counts.sim;
    verdict.invalid = counts.handheld + counts.sim <= 0;
#endif
    return verdict;
}

QString OddCountLine(std::int32_t count) {
    if (count == 0) {
        return {};
    }
    if (count == 1) {
        return LoadText(kOneNotRestored);
    }
    // The text may come from a language module: only its "%d" is filled in,
    // it is never used as a format of its own.
    QString line = LoadText(kManyNotRestored);
    line.replace(QLatin1String("%d"), QString::number(count));
    return line;
}

std::int32_t ReadOddCountAfterRestore() {
#ifdef KELVO_HAVE_JOBS
    return jobs::ReadOddCount(DeviceLink());
#else
    return 0;
#endif
}

}  // namespace kelvo::app
