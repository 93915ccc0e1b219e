// What a job that did not succeed says: one line naming the step that
// failed, through the string table.
#pragma once

#include <kelvo/base/agent_exchange.h>
#include <kelvo/link/job_outcome.h>

#include <QString>
#include <cstdint>

namespace kelvo::outcome {

// Text ids of the job outcomes.
enum OutcomeText : int {
    kBusyBackup = 634,   // "... busy with a backup (started %s) ..."
    kBusyRestore = 635,  // "... busy with a restore (started %s) ..."
    kBusyNetwork = 636,  // "... busy with a network settings update (started %s) ..."
    kBusyOther = 637,    // "... busy with another job ..."
    kFailedCaption = 638,
    kHandheldFile = 639,
    kFileNotRead = 651,
    kStoreNotOpened = 652,
    kContactsNotAdded = 653,
    kPackageNotApplied = 654,
    kAgentStopped = 655,
    kOtherFailure = 656,
    kLostDuringRestore = 657,
    kLostDuringNetwork = 658,
    kNoDevice = 535,
    kNoDeviceCaption = 536,
};

// The time of day of a job's start, as the clock here shows it (12:03:10).
QString StartTime(std::uint32_t secondsSince1970);

// The line, as the command line prints it after "kelvo VERB: ": lower case
// at the start, no full stop. `job` is the kind of job that failed.
QString OutcomeLine(const link::JobOutcome& outcome, base::JobKind job);

// The same as a sentence for a message box.
QString OutcomeSentence(const link::JobOutcome& outcome, base::JobKind job);

// The message box caption for it.
int OutcomeCaption(const link::JobOutcome& outcome, base::JobKind job);

}  // namespace kelvo::outcome
