#include "RestorePageRules.h"

#include "MainDialogDevice.h"

#include <resources/Texts.h>

#if __has_include(<jobs/restore_job.h>)
#define KELVO_MAIN_HAVE_JOBS 1
#include <jobs/rapi_device_link.h>
#include <jobs/restore_file_check.h>
#include <jobs/restore_job.h>
#else
#define KELVO_MAIN_HAVE_JOBS 0
#include <link/probes.h>
#include <link/rapi.h>
#include <link/scoped_remote.h>
#endif

namespace kelvo::app {

namespace {

constexpr int kManyNotRestored = 588;
constexpr int kOneNotRestored = 589;

}  // namespace

bool HaveRemoteJobs() { return KELVO_MAIN_HAVE_JOBS != 0; }

RestoreFileVerdict CheckFileForRestore(const QString& path) {
    RestoreFileVerdict verdict;
#if KELVO_MAIN_HAVE_JOBS
    const jobs::RestoreFileCheck check = jobs::CheckRestoreFile(path.toStdString());
    verdict.deviceCount = check.deviceCount;
    verdict.simCount = check.simCount;
    verdict.invalid = check.invalid();
#else
    // Without the whole-file check only the head can be judged.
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
#if KELVO_MAIN_HAVE_JOBS
    jobs::RapiDeviceLink device(ProgramResourceSource());
    return jobs::ReadOddCount(device);
#else
    link::ScopedCeKey key;
    if (link::CeRegOpenKeyEx(link::HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\KelvoAssistant", key.out()) !=
        link::ERROR_SUCCESS) {
        return 0;
    }
    std::uint32_t value = 0;
    std::uint32_t type = 0;
    std::uint32_t size = sizeof value;
    if (link::CeRegQueryValueEx(key.get(), u"OddCount", &type, reinterpret_cast<std::uint8_t*>(&value), &size) !=
            link::ERROR_SUCCESS ||
        size != sizeof value) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
#endif
}

}  // namespace kelvo::app
