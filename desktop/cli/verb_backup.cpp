// kelvo backup [--device] [--sim] FILE: the backup page's sequence, with
// the answers a script would give: an existing file is replaced (only by a
// complete backup), and a SIM that cannot be read is warned about and
// skipped over when the device's contacts are wanted too.
#include <jobs/backup_job.h>
#include <link/probes.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "console.h"
#include "console_progress.h"
#include "exit_codes.h"
#include "session.h"
#include "verbs.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kVerb = "backup";

bool EndsInCvs(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return tail == ".cvs";
}

// The folder must take a new file; the backup itself goes in beside the
// target and replaces it at the end.
bool FolderTakesFiles(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::error_code error;
    if (std::filesystem::is_directory(target, error)) return false;
    return std::filesystem::is_directory(folder, error) && access(folder.c_str(), W_OK | X_OK) == 0;
}

struct BackupOptions {
    bool device = false;
    bool sim = false;
    std::string file;
};

int RunBackup(const BackupOptions& options, Session& session) {
    if (options.file.empty()) return session.UsageFault("FILE is empty");
    const bool wantDevice = options.device || !options.sim;
    const bool wantSim = options.sim;
    jobs::IDeviceLink& device = session.device();

    std::string name = options.file;
    if (!EndsInCvs(name)) name += ".cvs";
    const std::filesystem::path target = std::filesystem::absolute(name);
    if (!FolderTakesFiles(target)) return Fail(kVerb, Text(557), kExitJobFailed);

    if (!device.ConnectDevice()) return Fail(kVerb, Text(535), kExitNoDevice);
    if (wantSim && !link::IsSimReady()) {
        if (!wantDevice) return Fail(kVerb, Text(563), kExitJobFailed);
        std::fprintf(stderr, "kelvo backup: %s\n", Text(563).c_str());
    }

    const std::string fileName = target.filename().string();
    ConsoleProgress progress(link::JobInputs{link::JobMode::Backup,
                                             QString::fromLocal8Bit(fileName).toStdU16String(),
                                             target, wantDevice, wantSim});
    // 553 holds the file name as "%s".
    const std::string headline = QString::fromLocal8Bit(Text(553))
                                     .replace("%s", QString::fromLocal8Bit(fileName))
                                     .toLocal8Bit()
                                     .toStdString();
    const int result = progress.Run(
        [&device](link::JobProgress& job) { jobs::RunBackupJob(job, device); }, headline, true);
    if (result == link::IDOK) {
        Say(Text(555));
        return kExitSuccess;
    }
    if (progress.IsCancelled())
        return Fail(kVerb, "cancelled; " + target.string() + " was left as it was",
                    kExitSignalBase + progress.CancelSignal());
    return JobFailed(kVerb, device,
                     "the backup failed; " + target.string() + " was left as it was");
}

const VerbRegistration kBackup{
    {{"backup", "[--device] [--sim] FILE", "back up the handheld's contacts to FILE",
      "\".cvs\" is added to FILE when missing; an older file there is replaced only by a "
      "complete backup. Ctrl+C cancels the backup and leaves FILE as it was."},
     [](verbs::VerbOptions& declared) {
         auto options = std::make_shared<BackupOptions>();
         declared.Flag("--device", options->device, "the handheld's own contacts (the default)");
         declared.Flag("--sim", options->sim, "the SIM card's contacts");
         declared.Operand("FILE", options->file, "the backup file to write");
         return [options](Session& session) { return RunBackup(*options, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli
