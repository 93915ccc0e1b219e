// What a job that did not succeed says: one line naming the step that
// failed, through the string table.
#pragma once

#include <kelvo/base/agent_exchange.h>
#include <kelvo/link/job_outcome.h>
#include <kelvo/resources/TextIds.h>

#include <QString>
#include <cstdint>

namespace kelvo::outcome {

// The time of day of a job's start, as the clock here shows it (12:03:10).
QString StartTime(std::uint32_t secondsSince1970);

// The line, as the command line prints it after "kelvo VERB: ": lower case
// at the start, no full stop. `job` is the kind of job that failed.
QString OutcomeLine(const link::JobOutcome& outcome, base::JobKind job);

// The same as a sentence for a message box.
QString OutcomeSentence(const link::JobOutcome& outcome, base::JobKind job);

// The message box caption for it.
resources::TextId OutcomeCaption(const link::JobOutcome& outcome, base::JobKind job);

}  // namespace kelvo::outcome
