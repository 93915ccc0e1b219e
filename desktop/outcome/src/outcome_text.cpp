#include <kelvo/outcome/outcome_text.h>
#include <kelvo/resources/Texts.h>

#include <QDateTime>
#include <cstring>

namespace kelvo::outcome {
namespace {

using resources::LoadText;

QString BusyLine(const link::RunningJob& job) {
    if (!job.kind) return LoadText(resources::kTextBusyOther);
    const resources::TextId id = *job.kind == base::JobKind::Backup ? resources::kTextBusyBackup
                                 : *job.kind == base::JobKind::Restore
                                     ? resources::kTextBusyRestore
                                     : resources::kTextBusyNetwork;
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
resources::TextId AgentResultText(base::JobResult result) {
    switch (result) {
        case base::JobResult::FileNotRead:
            return resources::kTextFileNotRead;
        case base::JobResult::ContactStoreNotOpened:
        case base::JobResult::SimNotOpened:
            return resources::kTextStoreNotOpened;
        case base::JobResult::ContactsNotAdded:
            return resources::kTextContactsNotAdded;
        case base::JobResult::PackageNotStarted:
        case base::JobResult::PackageNotApplied:
            return resources::kTextPackageNotApplied;
        case base::JobResult::FileNotOpened:
        case base::JobResult::FileNotWritten:
            return resources::kTextHandheldFile;
        case base::JobResult::Done:
            break;
    }
    // A result this program does not know: the job failed all the same.
    return resources::kTextOtherFailure;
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
            return LoadText(resources::kTextNoDeviceLine);
        case link::JobFailure::LinkLost:
            // Only a job the agent may still be carrying out leaves the
            // handheld changing: the user must wait for it.
            if (outcome.agentStarted && job == base::JobKind::Restore)
                return LoadText(resources::kTextLostDuringRestore);
            if (outcome.agentStarted && job == base::JobKind::Network)
                return LoadText(resources::kTextLostDuringNetwork);
            return LoadText(resources::kTextNoDeviceLine);
        case link::JobFailure::AgentStopped:
            return LoadText(resources::kTextAgentStopped);
        case link::JobFailure::AgentFailed:
            return LoadText(AgentResultText(outcome.agentResult));
        case link::JobFailure::LocalFile:
            return LocalFileLine(outcome);
        case link::JobFailure::HandheldFile:
            return LoadText(resources::kTextHandheldFile);
        case link::JobFailure::Other:
            break;
    }
    return LoadText(resources::kTextOtherFailure);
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

resources::TextId OutcomeCaption(const link::JobOutcome& outcome, base::JobKind) {
    return outcome.failure == link::JobFailure::NoDevice ? resources::kTextNoDeviceCaption
                                                         : resources::kTextNotCompletedCaption;
}

}  // namespace kelvo::outcome
