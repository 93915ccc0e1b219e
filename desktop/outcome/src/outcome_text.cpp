/*
 * Turns a JobOutcome into text for the command line and for message boxes. OutcomeLine picks the
 * line by the kind of failure, handing busy, agent and local file failures to the helpers, and
 * OutcomeSentence only reshapes that line, so the two wordings cannot drift apart.
 */
#include <kelvo/outcome/outcome_text.h>
#include <kelvo/resources/Texts.h>

#include <QDateTime>
#include <cstring>

namespace kelvo::outcome {
namespace {

using resources::LoadText;

QString BusyLine(const link::RunningJob& job) {
    // Without a known kind the start time is dropped too, as this text has no place for it.
    if (!job.kind) return LoadText(kBusyOther);
    const int id = *job.kind == base::JobKind::Backup    ? kBusyBackup
                   : *job.kind == base::JobKind::Restore ? kBusyRestore
                                                         : kBusyNetwork;
    // A start that cannot be named is left as a question mark rather than
    // guessed.
    const QString started = job.startedAt ? StartTime(*job.startedAt) : QStringLiteral("?");
    return LoadText(id).replace(QLatin1String("%s"), started);
}

QString LocalFileLine(const link::JobOutcome& outcome) {
    // The reason is the system's own text for the errno value, in the local 8-bit encoding, so it
    // does not come from the string table.
    const QString reason = QString::fromLocal8Bit(std::strerror(outcome.error));
    if (outcome.file.empty()) return reason;
    return QString::fromStdString(outcome.file.string()) + QStringLiteral(": ") + reason;
}

// The agent's report of the step that did not happen; related steps share
// a line.
int AgentResultText(base::JobResult result) {
    switch (result) {
        case base::JobResult::FileNotRead:
            return kFileNotRead;
        case base::JobResult::ContactStoreNotOpened:
        case base::JobResult::SimNotOpened:
            return kStoreNotOpened;
        case base::JobResult::ContactsNotAdded:
            return kContactsNotAdded;
        case base::JobResult::PackageNotStarted:
        case base::JobResult::PackageNotApplied:
            return kPackageNotApplied;
        case base::JobResult::FileNotOpened:
        case base::JobResult::FileNotWritten:
            return kHandheldFile;
        // Done is no failure, so if it arrives here it gets the general line below. With no
        // default label, a compiler can warn when a new result is left out.
        case base::JobResult::Done:
            break;
    }
    // A result this program does not know: the job failed all the same.
    return kOtherFailure;
}

}  // namespace

QString StartTime(std::uint32_t secondsSince1970) {
    // The time is shown in the local time zone, always as eight characters such as 09:05:00, and
    // without the date.
    return QDateTime::fromSecsSinceEpoch(secondsSince1970).toString(QStringLiteral("HH:mm:ss"));
}

QString OutcomeLine(const link::JobOutcome& outcome, base::JobKind job) {
    switch (outcome.failure) {
        case link::JobFailure::None:
            return {};
        case link::JobFailure::Busy:
            return BusyLine(outcome.busy);
        case link::JobFailure::NoDevice:
            return LoadText(kNoDevice);
        case link::JobFailure::LinkLost:
            // Only a job the agent may still be carrying out leaves the
            // handheld changing: the user must wait for it.
            if (outcome.agentStarted && job == base::JobKind::Restore)
                return LoadText(kLostDuringRestore);
            if (outcome.agentStarted && job == base::JobKind::Network)
                return LoadText(kLostDuringNetwork);
            // A lost backup, or a job whose agent had not started, reads the same as having no
            // device.
            return LoadText(kNoDevice);
        case link::JobFailure::AgentStopped:
            return LoadText(kAgentStopped);
        case link::JobFailure::AgentFailed:
            return LoadText(AgentResultText(outcome.agentResult));
        case link::JobFailure::LocalFile:
            return LocalFileLine(outcome);
        case link::JobFailure::HandheldFile:
            return LoadText(kHandheldFile);
        case link::JobFailure::Other:
            break;
    }
    return LoadText(kOtherFailure);
}

QString OutcomeSentence(const link::JobOutcome& outcome, base::JobKind job) {
    QString line = OutcomeLine(outcome, job);
    // Success has no line, and indexing the first character of an empty string would be out of
    // range.
    if (line.isEmpty()) return line;
    line[0] = line[0].toUpper();
    // Some texts already end with a stop, such as the one for no device; they must not get a
    // second.
    if (!line.endsWith(QLatin1Char('.'))) line += QLatin1Char('.');
    return line;
}

int OutcomeCaption(const link::JobOutcome& outcome, base::JobKind) {
    // A lost link may share the no-device text, but it keeps the general failure caption.
    return outcome.failure == link::JobFailure::NoDevice ? kNoDeviceCaption : kFailedCaption;
}

}  // namespace kelvo::outcome
