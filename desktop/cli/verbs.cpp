/*
 * Gives the verbs one wording and one exit code for each way a job or a file can fail. JobFailed
 * sorts an outcome by its named failure first and asks the device again for what is left, handing
 * over to NotConnected when that fails. FileRefusal hands back text and leaves the printing to its
 * caller.
 */
#include "verbs.h"

#include <kelvo/outcome/outcome_text.h>

#include <cstring>

#include "console.h"
#include "exit_codes.h"

namespace kelvo::cli {

int JobFailed(std::string_view verb, jobs::IDeviceLink& device, const link::JobOutcome& outcome,
              base::JobKind job, std::string_view failure) {
    const std::string line = outcome::OutcomeLine(outcome, job).toLocal8Bit().toStdString();
    if (outcome.failure == link::JobFailure::Busy) return Fail(verb, line, kExitBusy);
    // A job the handheld may still be carrying out is told as such, not as
    // a plain missing handheld.
    if (outcome.failure == link::JobFailure::LinkLost && outcome.agentStarted &&
        job != base::JobKind::Backup)
        return Fail(verb, line, kExitNoDevice);
    // A backup that lost its link lands here even after its agent started; other jobs do so when
    // the agent had not.
    if (outcome.failure == link::JobFailure::LinkLost ||
        outcome.failure == link::JobFailure::NoDevice)
        return Fail(verb, Text(resources::kTextNoDeviceLine), kExitNoDevice);
    // The handheld may have gone since the job failed, so a missing or busy one is told before the
    // job's own reason.
    if (!device.ConnectDevice()) return NotConnected(verb, device);
    if (!outcome.failed()) return Fail(verb, failure, kExitJobFailed);
    return Fail(verb, line + "; " + std::string(failure), kExitJobFailed);
}

int NotConnected(std::string_view verb, jobs::IDeviceLink& device) {
    if (device.HandheldBusy()) {
        const QString line =
            outcome::OutcomeLine(link::JobOutcome::BusyWith({}), base::JobKind::Backup);
        return Fail(verb, line.toLocal8Bit().toStdString(), kExitBusy);
    }
    return Fail(verb, Text(resources::kTextNoDeviceLine), kExitNoDevice);
}

std::optional<std::string> FileRefusal(const jobs::RestoreFileCheck& check,
                                       const std::string& name) {
    // Tested before openError, so a special file gets this wording whatever error came with it.
    if (check.special) return name + ": " + Text(resources::kTextNotABackupFile);
    if (check.openError != 0) return name + ": " + std::strerror(check.openError);
    if (check.invalid()) return name + ": " + Text(resources::kTextInvalidFileLine);
    return std::nullopt;
}

}  // namespace kelvo::cli
