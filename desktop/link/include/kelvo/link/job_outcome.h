#pragma once
// JobOutcome: how a job ended, in enough detail for the window and the
// command line to say why it did not succeed. A failed job always says
// which step failed; nothing is left for the user to guess.

#include <kelvo/base/agent_exchange.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

namespace kelvo::link {

enum class JobFailure {
    None,
    NoDevice,      // no handheld answered
    Busy,          // another job runs on the handheld
    LinkLost,      // the handheld went away during the job
    AgentStopped,  // the agent stopped answering (it died, or hangs)
    AgentFailed,   // the agent reported a step that did not happen
    LocalFile,     // a file on this computer could not be read or written
    HandheldFile,  // a file on the handheld could not be read or written
    Other,         // anything else (the handheld refused a call, no memory)
};

// A job an agent runs on the handheld; `kind` is unknown when the job that
// refused ours ended before it could be named.
struct RunningJob {
    std::optional<base::JobKind> kind;
    std::optional<std::uint32_t> startedAt;  // seconds since 1970, UTC
};

struct JobOutcome {
    JobFailure failure = JobFailure::None;
    RunningJob busy;                                      // Busy
    base::JobResult agentResult = base::JobResult::Done;  // AgentFailed
    int error = 0;                                        // LocalFile: the errno
    std::filesystem::path file;                           // LocalFile: which file
    // LinkLost: the agent had been started, so it may still be at work.
    bool agentStarted = false;

    bool failed() const { return failure != JobFailure::None; }

    static JobOutcome Of(JobFailure failure) {
        JobOutcome outcome;
        outcome.failure = failure;
        return outcome;
    }
    static JobOutcome BusyWith(const RunningJob& job) {
        JobOutcome outcome = Of(JobFailure::Busy);
        outcome.busy = job;
        return outcome;
    }
    static JobOutcome LinkLostAfter(bool agentStarted) {
        JobOutcome outcome = Of(JobFailure::LinkLost);
        outcome.agentStarted = agentStarted;
        return outcome;
    }
    static JobOutcome AgentReported(base::JobResult result) {
        JobOutcome outcome = Of(JobFailure::AgentFailed);
        outcome.agentResult = result;
        return outcome;
    }
    static JobOutcome LocalFileFailed(int error, std::filesystem::path file = {}) {
        JobOutcome outcome = Of(JobFailure::LocalFile);
        outcome.error = error;
        outcome.file = std::move(file);
        return outcome;
    }
};

}  // namespace kelvo::link
