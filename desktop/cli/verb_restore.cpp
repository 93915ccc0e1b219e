// kelvo restore [--yes] [--no-safety-copy] FILE: the restore page's checks,
// the whole-file check, a safety copy of what the handheld holds, a
// confirmation that gives the counts, the job and its report.
#include <kelvo/jobs/handheld_busy.h>
#include <kelvo/jobs/pending_safety_copy.h>
#include <kelvo/jobs/restore_file_check.h>
#include <kelvo/jobs/restore_job.h>
#include <kelvo/link/probes.h>
#include <kelvo/outcome/restore_question.h>
#include <kelvo/profile/BackupRecords.h>
#include <kelvo/profile/DataFolder.h>
#include <kelvo/profile/FilePath.h>
#include <kelvo/profile/Profile.h>
#include <kelvo/profile/SafetyCopies.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <filesystem>
#include <optional>

#include "console.h"
#include "console_progress.h"
#include "exit_codes.h"
#include "session.h"
#include "standard_streams.h"
#include "verbs.h"

namespace kelvo::cli {
namespace {

using profile::PcPath;

constexpr std::string_view kVerb = "restore";

struct RestoreOptions {
    bool yes = false;
    bool noSafetyCopy = false;
    bool force = false;
    std::string file;
};

// Without a terminal only --yes stands for the user's OK.
enum class Answer { Yes, No, NoTerminal };

Answer Confirm(const RestoreOptions& line, std::string_view question) {
    if (line.yes) return Answer::Yes;
    if (!InputIsTerminal()) return Answer::NoTerminal;
    return AskYes(question) ? Answer::Yes : Answer::No;
}

std::string NotRestoredLine(std::int32_t odd) {
    if (odd == 0) return {};
    if (odd == 1) return Text(resources::kTextOddCountOne);
    // kTextOddCountMany holds the count as "%d"; a translated text is never used as a format.
    return QString::fromLocal8Bit(Text(resources::kTextOddCountMany))
        .replace("%d", QString::number(odd))
        .toLocal8Bit()
        .toStdString();
}

// Why a safety copy could not be made, for the line after kTextNotStartedLine.
std::string SafetyCopyFailure(link::SafetyCopyOutcome outcome, const QString& folder) {
    switch (outcome) {
        case link::SafetyCopyOutcome::FolderNotWritable:
            return Local(FromLocal(Text(resources::kTextFolderNotWritable))
                             .replace(QStringLiteral("%s"), folder));
        case link::SafetyCopyOutcome::NoRoom:
            return Local(
                FromLocal(Text(resources::kTextNoRoom)).replace(QStringLiteral("%s"), folder));
        case link::SafetyCopyOutcome::NotWhole:
            return Text(resources::kTextHandheldNotWhole);
        default:
            return Text(resources::kTextHandheldStopped);
    }
}

// What the handheld holds now, saved to `path` as the restore job saves
// it. The outcome, with the counts of the copy when it was made.
struct SafetyCopy {
    link::SafetyCopyOutcome outcome = link::SafetyCopyOutcome::NotAsked;
    jobs::RestoreFileCheck counts;
    link::JobOutcome job;  // why the copy was not made, when the job says
};

SafetyCopy MakeSafetyCopy(jobs::IDeviceLink& device, const std::filesystem::path& file,
                          const std::filesystem::path& path, bool sim) {
    ConsoleProgress progress(link::JobInputs{link::JobMode::Restore, u"", file, true, sim});
    progress.SetSafetyCopyPath(path);
    // Not cancellable, as the rest of a restore: it is the way back.
    progress.Run([&device](link::JobProgress& job) { jobs::RunSafetyCopyJob(job, device); },
                 Text(resources::kTextSavingFirst), false);
    SafetyCopy copy{progress.SafetyCopy(), {}, progress.Outcome()};
    // Counted by the job's own check of the copy, not by reading it again.
    const link::JobProgress::CopyCounts counts = progress.SafetyCopyCounts();
    copy.counts.deviceCount = static_cast<std::int32_t>(counts.device);
    copy.counts.simCount = static_cast<std::int32_t>(counts.sim);
    copy.counts.whole = copy.outcome == link::SafetyCopyOutcome::Made;
    return copy;
}

// The question with both sides' counts, the file by its name.
std::string CountsQuestion(const jobs::RestoreFileCheck& now, const jobs::RestoreFileCheck& file,
                           const std::filesystem::path& path) {
    return Local(outcome::RestoreQuestion({now.deviceCount, now.simCount},
                                          {file.deviceCount, file.simCount},
                                          PcPath(path.filename())));
}

// "Mine.cvs has changed since it was written on 25/12/2026 09:30" when the
// file is not as the program wrote it; none when it is, or has no record.
std::optional<std::string> ChangedSinceWritten(const std::filesystem::path& file) {
    QSettings settings = profile::OpenProfile();
    const profile::BackupCheck record = profile::CheckBackup(settings, PcPath(file));
    if (record.state != profile::BackupState::Changed) return std::nullopt;
    if (!record.written.isValid()) return Text(resources::kTextChangedUndated, file.string());
    return Text(resources::kTextChanged, file.string(),
                Local(profile::WrittenDate(record.written)));
}

int RunRestore(const RestoreOptions& line, Session& session) {
    if (line.file.empty()) return session.UsageFault("FILE.cvs is empty");
    const std::string name = FileName(line.file, false);
    // "-" is standard input, kept whole before anything is asked of the
    // handheld; the question then has no terminal to be asked on.
    std::optional<SpooledInput> input;
    std::filesystem::path file;
    if (line.file == "-") {
        if (InputIsTerminal()) return session.UsageFault(Text(resources::kTextInputIsTerminal));
        if (!line.yes) return Fail(kVerb, Text(resources::kTextInputNotTerminal), kExitUsage);
        std::string why;
        input = SpooledInput::Read(&why);
        if (!input) return Fail(kVerb, why, kExitJobFailed);
        file = input->path();
    } else {
        file = std::filesystem::absolute(line.file);
    }
    jobs::IDeviceLink& device = session.device();

    if (!device.ConnectDevice()) return NotConnected(kVerb, device);

    // A damaged file is refused like an empty one: the restore empties the
    // handheld's stores before it reads the file.
    const jobs::RestoreFileCheck check = jobs::CheckRestoreFile(file);
    if (check.openError != 0) return Fail(kVerb, *FileRefusal(check, name), kExitJobFailed);
    if (check.simCount > 0 && !link::IsSimReady()) {
        if (check.deviceCount <= 0)
            return Fail(kVerb, Text(resources::kTextSimWarningLine), kExitJobFailed);
        Note(Text(resources::kTextSimWarningLine));
        const Answer goOn = Confirm(line, Text(resources::kTextSimWarningCaption) + ": " +
                                              Text(resources::kTextSimWarningLine) + " " +
                                              Text(resources::kTextRestoreConfirmCaption));
        if (goOn == Answer::NoTerminal)
            return Fail(kVerb, Text(resources::kTextInputNotTerminal), kExitUsage);
        if (goOn == Answer::No) return Fail(kVerb, Text(resources::kTextCancelled), kExitJobFailed);
    }
    if (const auto refusal = FileRefusal(check, name)) return Fail(kVerb, *refusal, kExitJobFailed);
    // A text changed inside a backup passes the whole-file check.
    if (const auto changed = input ? std::nullopt : ChangedSinceWritten(file)) {
        if (!line.force) return Fail(kVerb, *changed, kExitJobFailed);
        Note(*changed);
    }
    if (!line.yes && !InputIsTerminal())
        return Fail(kVerb, Text(resources::kTextInputNotTerminal), kExitUsage);

    // What the handheld holds now is saved first: the way back. The
    // question needs its counts, so a copy to ask with is made into a
    // private folder and goes into the data folder only after a yes: a no
    // leaves nothing behind. The handheld stays this run's from the copy to
    // the restore's end, so that no other job changes what the copy holds
    // while the question waits.
    const jobs::ClaimHold hold(device);
    std::optional<jobs::PendingSafetyCopy> pending;
    std::filesystem::path copyPath;
    std::filesystem::path keptPath;
    const QString dataFolder = line.noSafetyCopy ? QString() : profile::PrepareDataFolder();
    if (!line.noSafetyCopy) {
        keptPath =
            QFile::encodeName(profile::NewSafetyCopyPath(
                                  dataFolder, FromLocal(Text(resources::kTextSafetyCopyPrefix)),
                                  QDateTime::currentDateTime()))
                .toStdString();
    }
    if (!line.yes) {
        pending = jobs::PendingSafetyCopy::Create();
        if (!pending) return Fail(kVerb, CannotCreateTemporaryFolder(), kExitJobFailed);
        copyPath = pending->path();
    } else {
        copyPath = keptPath;
    }
    SafetyCopy copy;
    if (!copyPath.empty()) {
        // Asked now, for the copy alone: a restore without one does not ask.
        copy = MakeSafetyCopy(device, file, copyPath, link::IsSimReady());
        if (copy.job.failure == link::JobFailure::Busy)
            return JobFailed(kVerb, device, copy.job, base::JobKind::Restore,
                             Text(resources::kTextJobFailed));
        // A handheld pulled while it hands over its contacts is missing, as
        // after any other pull.
        const bool made = copy.outcome == link::SafetyCopyOutcome::Made;
        const bool pulled =
            !made && (copy.job.failure == link::JobFailure::LinkLost ||
                      copy.job.failure == link::JobFailure::NoDevice ||
                      (copy.job.failure != link::JobFailure::LocalFile && !device.ConnectDevice()));
        if (pulled)
            return Fail(
                kVerb,
                Text(resources::kTextNotStartedLine) + " " + Text(resources::kTextNoDeviceLine),
                kExitNoDevice);
        // A job that never began (no memory for its transfers) says why.
        if (!made && copy.outcome == link::SafetyCopyOutcome::NotAsked && copy.job.failed())
            return JobFailed(kVerb, device, copy.job, base::JobKind::Restore,
                             Text(resources::kTextJobFailed));
        if (!made) {
            const QString folder =
                QDir::cleanPath(pending ? PcPath(pending->folder()) : dataFolder);
            return Fail(kVerb,
                        Text(resources::kTextNotStartedLine) + " " +
                            SafetyCopyFailure(copy.outcome, folder),
                        kExitJobFailed);
        }
    }

    if (!line.yes) {
        std::fprintf(stderr, "%s\n%s\n", Text(resources::kTextRestoreDescription).c_str(),
                     Text(resources::kTextRestoreCannotCancel).c_str());
        if (!AskYes(CountsQuestion(copy.counts, check, file)))
            return Fail(kVerb, Text(resources::kTextCancelled), kExitJobFailed);
        const link::SafetyCopyOutcome kept =
            keptPath.empty() ? link::SafetyCopyOutcome::Made : pending->Keep(keptPath);
        if (kept != link::SafetyCopyOutcome::Made)
            return Fail(
                kVerb,
                Text(resources::kTextNotStartedLine) + " " + SafetyCopyFailure(kept, dataFolder),
                kExitJobFailed);
    }
    pending.reset();

    std::string undoLine;
    if (!keptPath.empty()) {
        QSettings settings = profile::OpenProfile();
        profile::KeepSafetyCopy(settings, PcPath(keptPath));
        undoLine = Local(FromLocal(Text(resources::kTextSafetyCopyUndo))
                             .replace(QStringLiteral("%s"), PcPath(keptPath)));
        Report(undoLine);
    }

    ConsoleProgress progress(link::JobInputs{link::JobMode::Restore, u"", file, true, true});
    const int result =
        progress.Run([&device](link::JobProgress& job) { jobs::RunRestoreJob(job, device); },
                     Text(resources::kTextRestoring), false);
    if (result != base::IDOK) {
        if (!undoLine.empty()) Note(undoLine);
        return JobFailed(kVerb, device, progress.Outcome(), base::JobKind::Restore,
                         Text(resources::kTextJobFailed));
    }

    Report(Text(resources::kTextRestoreCompleteLine));
    Report(Text(resources::kTextResetDeviceLine));
    const std::string notRestored = NotRestoredLine(progress.OddCount());
    if (!notRestored.empty()) Say(notRestored);
    return kExitSuccess;
}

const VerbRegistration kRestore{
    {{"restore", "[--yes] [--no-safety-copy] [--force] FILE.cvs",
      "replace the handheld's contacts with FILE's",
      "Asks first on a terminal and needs --yes without one; FILE.cvs - is standard input "
      "(with --yes). After the yes, saves what the handheld holds first, as \"Before "
      "restore YYYY-MM-DD HH-MM-SS.cvs\" in the data folder; restoring that file undoes the "
      "restore. Refuses a backup the program wrote that has changed since, unless --force."},
     [](verbs::VerbOptions& declared) {
         auto options = std::make_shared<RestoreOptions>();
         declared.Flag("-y,--yes", options->yes, "restore without asking");
         declared.Flag("--no-safety-copy", options->noSafetyCopy,
                       "do not save what the handheld holds first");
         declared.Flag("--force", options->force,
                       "restore a backup that has changed since it was written");
         declared.Operand("FILE.cvs", options->file,
                          "the backup file to restore, or - for standard input");
         return [options](Session& session) { return RunRestore(*options, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli
