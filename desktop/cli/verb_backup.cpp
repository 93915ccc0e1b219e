// kelvo backup [--device] [--sim] FILE: the backup page's sequence, with
// the answers a script would give: an existing file is replaced (only by a
// complete backup), and a SIM that cannot be read is warned about and
// skipped over when the device's contacts are wanted too.
#include <kelvo/jobs/backup_job.h>
#include <kelvo/link/private_temp_dir.h>
#include <kelvo/link/probes.h>
#include <kelvo/profile/BackupCatalogue.h>
#include <kelvo/profile/BackupRecords.h>
#include <kelvo/profile/Profile.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "auto_backup.h"
#include "backup_run.h"
#include "console.h"
#include "exit_codes.h"
#include "session.h"
#include "standard_streams.h"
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

// Why no file can be made at `target`, in the system's words; none when one
// can. The backup itself goes in beside the target and replaces it at the
// end, so a file is tried there (and removed again): that answers for every
// reason at once (no folder, a file in its place, no write access, a
// read-only file system), whoever runs the program.
std::optional<std::string> WhyNotCreatable(const std::filesystem::path& target) {
    std::error_code ignored;
    if (std::filesystem::is_directory(target, ignored)) return std::strerror(EISDIR);
    std::string probe = (target.parent_path() / ".kelvo-backup-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0) return std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return std::nullopt;
}

struct BackupOptions {
    bool device = false;
    bool sim = false;
    bool automatic = false;
    bool untilRemoved = false;
    std::optional<std::string> given;  // FILE
};

int RunBackup(const BackupOptions& options, Session& session) {
    if (options.automatic) {
        if (options.given) return session.UsageFault("--auto takes no FILE");
        if (options.device || options.sim)
            return session.UsageFault("--auto backs up the device and the SIM card");
        return RunAutomaticBackup(session, options.untilRemoved);
    }
    if (options.untilRemoved) return session.UsageFault("--until-removed needs --auto");
    if (!options.given) return session.UsageFault("FILE is missing");
    if (options.given->empty()) return session.UsageFault("FILE is empty");
    const bool wantDevice = options.device || !options.sim;
    const bool wantSim = options.sim;
    jobs::IDeviceLink& device = session.device();

    // "-" is standard output: the backup is made in a private folder and
    // copied there once it is complete, never onto a terminal.
    const bool toStandardOutput = *options.given == "-";
    if (toStandardOutput && isatty(STDOUT_FILENO) == 1)
        return session.UsageFault(Text(resources::kTextOutputIsTerminal));
    std::optional<link::PrivateTempDir> privateFolder;
    std::string name = *options.given;
    std::filesystem::path target;
    if (toStandardOutput) {
        privateFolder = link::PrivateTempDir::Create();
        if (!privateFolder) return Fail(kVerb, CannotCreateTemporaryFolder(), kExitJobFailed);
        target = privateFolder->path() / "backup.cvs";
    } else {
        if (!EndsInCvs(name)) name += ".cvs";
        target = std::filesystem::absolute(name);
        if (const std::optional<std::string> why = WhyNotCreatable(target))
            return Fail(kVerb, Text(resources::kTextCannotCreate, name, *why), kExitJobFailed);
    }

    if (!device.ConnectDevice()) return NotConnected(kVerb, device);
    if (wantSim && !link::IsSimReady()) {
        if (!wantDevice) return Fail(kVerb, Text(resources::kTextSimWarningLine), kExitJobFailed);
        std::fprintf(stderr, "kelvo backup: %s\n", Text(resources::kTextSimWarningLine).c_str());
    }

    const std::string fileName =
        toStandardOutput ? FileName(name, true) : target.filename().string();
    // Whatever stops it, the older file (or standard output) is untouched.
    const auto leftAlone = [&](resources::TextId what) {
        return toStandardOutput
                   ? Text(resources::kTextNothingWritten, Text(what))
                   : Text(resources::kTextFileLeftAsItWas, Text(what), target.string());
    };
    std::uint32_t cut = 0;
    if (const auto failed =
            RunShownBackup(device, target, fileName, wantDevice, wantSim, leftAlone, cut))
        return *failed;
    if (toStandardOutput) {
        std::string why;
        if (!CopyToStandardOutput(target, &why))
            return Fail(kVerb, Text(resources::kTextCannotWriteOutput, why), kExitJobFailed);
        // Standard output holds the backup; the report goes with the bar.
        if (!Quiet()) Note(Text(resources::kTextBackupCompleteLine));
        ReportCutTexts(cut, target);
        return kExitSuccess;
    }
    // Its size and digest, so that a later change to it can be told; and one
    // catalogue for the window and kelvo: the window lists it. Both reach
    // the profile file in one write, the catalogue's.
    QSettings settings = profile::OpenProfile();
    const QString written = QFile::decodeName(target.c_str());
    profile::RecordBackup(settings, written, QDateTime::currentDateTimeUtc(),
                          profile::ProfileWrite::WithNextSync);
    profile::CatalogueFile(settings, written);
    Report(Text(resources::kTextBackupCompleteLine));
    ReportCutTexts(cut, target);
    return kExitSuccess;
}

const VerbRegistration kBackup{
    {{"backup", "[--device] [--sim] FILE|--auto [--until-removed]",
      "back up the handheld's contacts to FILE",
      "\".cvs\" is added to FILE when missing; an older file there is replaced only by a "
      "complete backup. FILE \"-\" is standard output (not a terminal). Ctrl+C cancels the "
      "backup and leaves FILE as it was.\n\n"
      "--auto waits for the handheld (or starts at once when it is there, and, when "
      "another job has it, until that job has ended), backs up the "
      "device and the SIM card into the data folder as \"Automatic backup YYYY-MM-DD "
      "HH-MM-SS.cvs\" and adds it to the list of backups; when the contacts are those of "
      "the last automatic backup it says so and makes none. The newest ten automatic "
      "backups are kept (the setting AutomaticBackup/Keep); older ones the program made go, "
      "no other file. --until-removed then waits until the handheld is taken out, for the "
      "systemd user unit kelvo-backup.path that runs it whenever the handheld is cradled."},
     [](verbs::VerbOptions& declared) {
         auto options = std::make_shared<BackupOptions>();
         declared.Flag("--device", options->device, "the handheld's own contacts (the default)");
         declared.Flag("--sim", options->sim, "the SIM card's contacts");
         declared.Flag("--auto", options->automatic,
                       "an automatic backup into the data folder, when the handheld is there");
         declared.Flag("--until-removed", options->untilRemoved,
                       "after --auto, wait until the handheld is taken out");
         declared.OptionalOperand("FILE", options->given, "the backup file to write");
         return [options](Session& session) { return RunBackup(*options, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli
