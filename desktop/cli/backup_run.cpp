/*
 * Runs the backup job behind a console progress bar and turns its end into none or an exit code,
 * beginning again while the handheld is busy if the caller gave a pause. Each attempt has its own
 * ConsoleProgress, which holds the cancel signal, the outcome and the count of cut texts.
 * ReportCutTexts comes afterwards, since it reads the finished file to tell whose texts were cut.
 */
#include "backup_run.h"

#include <kelvo/files/contacts_files.h>
#include <kelvo/jobs/backup_job.h>
#include <kelvo/resources/ContactsTexts.h>

#include <QString>
#include <cstdio>

#include "console.h"
#include "console_progress.h"
#include "exit_codes.h"
#include "verbs.h"

namespace kelvo::cli {

std::optional<int> RunShownBackup(jobs::IDeviceLink& device, const std::filesystem::path& target,
                                  const std::string& shownName, bool wantDevice, bool wantSim,
                                  const LeftAloneLine& leftAlone, std::uint32_t& cutTexts,
                                  const BusyPause& whileBusy) {
    // kTextBackingUpTo holds the file name as "%s".
    const std::string headline = QString::fromLocal8Bit(Text(resources::kTextBackingUpTo))
                                     .replace("%s", QString::fromLocal8Bit(shownName))
                                     .toLocal8Bit()
                                     .toStdString();
    for (bool toldWaiting = false;;) {
        // Built anew for each attempt: a ConsoleProgress keeps the first result it gets, so a used
        // one would end the next Run at once.
        ConsoleProgress progress(link::JobInputs{link::JobMode::Backup,
                                                 QString::fromLocal8Bit(shownName).toStdU16String(),
                                                 target, wantDevice, wantSim});
        const int result = progress.Run(
            [&device](link::JobProgress& job) { jobs::RunBackupJob(job, device); }, headline, true);
        if (result == base::IDOK) {
            cutTexts = progress.CutTexts();
            return std::nullopt;
        }
        // Looked at before the busy case, so that a cancelled attempt is never begun again.
        if (progress.IsCancelled())
            return Fail("backup", leftAlone(resources::kTextCancelled),
                        kExitSignalBase + progress.CancelSignal());
        if (whileBusy && progress.Outcome().failure == link::JobFailure::Busy) {
            // A busy handheld refuses before anything is written.
            if (!toldWaiting && !Quiet()) Note(Text(resources::kTextWaitingForHandheld));
            toldWaiting = true;
            // This signal came during the pause, when no job was running, so the code is made from
            // it and not from CancelSignal().
            if (const int signal = whileBusy())
                return Fail("backup", leftAlone(resources::kTextCancelled),
                            kExitSignalBase + signal);
            continue;
        }
        return JobFailed("backup", device, progress.Outcome(), base::JobKind::Backup,
                         leftAlone(resources::kTextJobFailed));
    }
}

void ReportCutTexts(std::uint32_t cut, const std::filesystem::path& backup) {
    // How many the handheld says; whose the file tells.
    if (cut == 0) return;
    const QString note = resources::CutTextsText(cut, files::ContactsAtTheLimit(backup));
    std::fprintf(stderr, "kelvo backup: %s\n", note.toLocal8Bit().constData());
}

}  // namespace kelvo::cli
