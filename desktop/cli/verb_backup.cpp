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

}  // namespace

int RunBackup(const CommandLine& line, jobs::IDeviceLink& device) {
    if (line.operands.size() != 1 || line.operands[0].empty() || line.yes)
        return Fail(kVerb, "usage: kelvo backup [--device] [--sim] FILE", kExitUsage);
    const bool wantDevice = line.device || !line.sim;
    const bool wantSim = line.sim;

    std::string name = line.operands[0];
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
        return Fail(kVerb, "cancelled; " + target.string() + " was left as it was", kExitJobFailed);
    return JobFailed(kVerb, device,
                     "the backup failed; " + target.string() + " was left as it was");
}

}  // namespace kelvo::cli
