// kelvo restore [--yes] FILE: the restore page's checks, the whole-file
// check, a confirmation, the job and its report.
#include <kelvo/jobs/restore_file_check.h>
#include <kelvo/jobs/restore_job.h>
#include <kelvo/link/probes.h>

#include <QString>
#include <filesystem>

#include "console.h"
#include "console_progress.h"
#include "exit_codes.h"
#include "session.h"
#include "verbs.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kVerb = "restore";

struct RestoreOptions {
    bool yes = false;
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
    if (odd == 1) return Text(589);
    // 588 holds the count as "%d"; a translated text is never used as a format.
    return QString::fromLocal8Bit(Text(588))
        .replace("%d", QString::number(odd))
        .toLocal8Bit()
        .toStdString();
}

int RunRestore(const RestoreOptions& line, Session& session) {
    if (line.file.empty()) return session.UsageFault("FILE is empty");
    const std::filesystem::path file = std::filesystem::absolute(line.file);
    jobs::IDeviceLink& device = session.device();

    if (!device.ConnectDevice()) return Fail(kVerb, Text(535), kExitNoDevice);

    // A damaged file is refused like an empty one: the restore empties the
    // handheld's stores before it reads the file.
    const jobs::RestoreFileCheck check = jobs::CheckRestoreFile(file);
    if (check.simCount > 0 && !link::IsSimReady()) {
        if (check.deviceCount <= 0) return Fail(kVerb, Text(563), kExitJobFailed);
        std::fprintf(stderr, "%s\n", Text(563).c_str());
        const Answer goOn = Confirm(line, Text(562) + ": " + Text(563) + " Go on?");
        if (goOn == Answer::NoTerminal)
            return Fail(kVerb,
                        "standard input is not a terminal; pass --yes to restore without asking",
                        kExitUsage);
        if (goOn == Answer::No) return Fail(kVerb, "not restored", kExitJobFailed);
    }
    if (check.invalid()) return Fail(kVerb, Text(592), kExitJobFailed);

    if (!line.yes) {
        if (!InputIsTerminal())
            return Fail(kVerb,
                        "standard input is not a terminal; pass --yes to restore without asking",
                        kExitUsage);
        std::fprintf(stderr, "%s\n%s\n%s\n", Text(581).c_str(), Text(580).c_str(),
                     Text(582).c_str());
        if (!AskYes(Text(576) + "?")) return Fail(kVerb, "not restored", kExitJobFailed);
    }

    ConsoleProgress progress(link::JobInputs{link::JobMode::Restore, u"", file, true, true});
    const int result = progress.Run(
        [&device](link::JobProgress& job) { jobs::RunRestoreJob(job, device); }, Text(584), false);
    if (result != link::IDOK) return JobFailed(kVerb, device, "the restore failed");

    Say(Text(586));
    Say(Text(587));
    const std::string notRestored = NotRestoredLine(jobs::ReadOddCount(device));
    if (!notRestored.empty()) Say(notRestored);
    return kExitSuccess;
}

const VerbRegistration kRestore{
    {{"restore", "[--yes] FILE", "replace the handheld's contacts with FILE's",
      "Asks first on a terminal and needs --yes without one."},
     [](verbs::VerbOptions& declared) {
         auto options = std::make_shared<RestoreOptions>();
         declared.Flag("-y,--yes", options->yes, "restore without asking");
         declared.Operand("FILE", options->file, "the backup file to restore");
         return [options](Session& session) { return RunRestore(*options, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli
