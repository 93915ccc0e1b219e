#include "auto_backup.h"

#include <kelvo/files/place_file.h>
#include <kelvo/link/private_temp_dir.h>
#include <kelvo/link/probes.h>
#include <kelvo/profile/AutomaticBackups.h>
#include <kelvo/profile/BackupRecords.h>
#include <kelvo/profile/DataFolder.h>
#include <kelvo/profile/FilePath.h>
#include <kelvo/profile/Profile.h>
#include <kelvo/profile/SafetyCopies.h>

#include <QDateTime>
#include <QFile>
#include <QString>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "backup_run.h"
#include "console.h"
#include "exit_codes.h"
#include "interrupt.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kVerb = "backup";
// How often the handheld is looked for while it is awaited, and looked at
// while it stays cradled.
constexpr std::chrono::milliseconds kLookEvery{500};
constexpr std::chrono::milliseconds kLookAgainEvery{2000};

using profile::FsPath;

// The file's bytes; empty when it cannot be read.
QByteArray Contents(const std::filesystem::path& file) {
    QFile in(QFile::decodeName(file.c_str()));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Sleeps `pause`, or less when a signal came; the signal, 0 when none.
int Pause(const InterruptWatch& interrupt, std::chrono::milliseconds pause) {
    constexpr std::chrono::milliseconds kStep{100};
    for (auto slept = std::chrono::milliseconds::zero(); slept < pause; slept += kStep) {
        if (interrupt.Interrupted()) return interrupt.Signal();
        std::this_thread::sleep_for(kStep);
    }
    return interrupt.Signal();
}

// Until the handheld answers, or is gone when `there` is false; the signal
// that ended the wait, 0 when the handheld did.
int AwaitHandheld(jobs::IDeviceLink& device, bool there, const InterruptWatch& interrupt) {
    const auto every = there ? kLookEvery : kLookAgainEvery;
    while (device.ConnectDevice() != there)
        if (const int signal = Pause(interrupt, every)) return signal;
    return 0;
}

int Cancelled(int signal) {
    return Fail(kVerb, Text(resources::kTextCancelled), kExitSignalBase + signal);
}

}  // namespace

int RunAutomaticBackup(Session& session, bool untilRemoved) {
    jobs::IDeviceLink& device = session.device();
    if (!device.ConnectDevice()) {
        // Watched before the wait is told: a stop once it is told is a cancel.
        const InterruptWatch interrupt;
        if (!Quiet()) Note(Text(resources::kTextWaitingForHandheld));
        if (const int signal = AwaitHandheld(device, true, interrupt)) return Cancelled(signal);
    }
    const bool wantSim = link::IsSimReady();
    if (!wantSim) Note("kelvo backup: " + Text(resources::kTextSimWarningLine));

    std::optional<link::PrivateTempDir> privateFolder = link::PrivateTempDir::Create();
    if (!privateFolder) return Fail(kVerb, CannotCreateTemporaryFolder(), kExitJobFailed);
    const std::filesystem::path made = privateFolder->path() / "backup.cvs";
    const QString dataFolder = profile::PrepareDataFolder();
    QSettings settings = profile::OpenProfile();
    const QString path = profile::NewSafetyCopyPath(
        dataFolder, QString::fromLocal8Bit(Text(resources::kTextAutomaticBackupName)),
        QDateTime::currentDateTime());
    const std::string shown = FsPath(path).filename().string();
    const auto leftAlone = [](resources::TextId what) {
        return Text(resources::kTextNothingWritten, Text(what));
    };
    // Another job on the handheld (a restore asking its question, say) is
    // waited for, as a handheld not yet cradled is: the backup follows it.
    const auto whileBusy = [] {
        const InterruptWatch interrupt;
        return Pause(interrupt, kLookAgainEvery);
    };
    std::uint32_t cut = 0;
    if (const auto failed =
            RunShownBackup(device, made, shown, true, wantSim, leftAlone, cut, whileBusy))
        return *failed;
    ReportCutTexts(cut, made);

    // The same contacts make the same file: nothing new to keep.
    const QString last = profile::LastAutomaticBackup(settings);
    const QByteArray contents = Contents(made);
    if (!last.isEmpty() && !contents.isEmpty() && Contents(FsPath(last)) == contents) {
        Report(Text(resources::kTextSameAsLastAutomaticBackup, Local(last)));
    } else {
        std::string why;
        if (!files::PlaceFile(made, FsPath(path), &why))
            return Fail(kVerb, Text(resources::kTextCannotCreate, Local(path), why),
                        kExitJobFailed);
        // Written with the list of automatic backups, in its write.
        profile::RecordBackup(settings, path, QDateTime::currentDateTimeUtc(),
                              profile::ProfileWrite::WithNextSync);
        for (const QString& removed : profile::KeepAutomaticBackup(settings, path))
            Report(Text(resources::kTextRemovedAutomaticBackup, Local(removed)));
        Report(Text(resources::kTextBackedUpTo, Local(path)));
    }
    privateFolder.reset();

    if (!untilRemoved) return kExitSuccess;
    // The agent goes while the handheld is still there to take it away.
    session.LeaveHandheldAsFound();
    const InterruptWatch interrupt;
    if (const int signal = AwaitHandheld(device, false, interrupt)) return Cancelled(signal);
    return kExitSuccess;
}

}  // namespace kelvo::cli
