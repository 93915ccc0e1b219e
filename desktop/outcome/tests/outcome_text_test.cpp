// The lines a job that did not succeed ends with: each failure names its
// reason, and the busy line names the running job and its start.
#include <gtest/gtest.h>
#include <kelvo/outcome/outcome_text.h>
#include <kelvo/resources/Texts.h>

#include <QStringList>
#include <cerrno>

namespace kelvo::outcome {
namespace {

using base::JobKind;
using base::JobResult;
using link::JobFailure;
using link::JobOutcome;

// StartTime supplies the time part of the expected line, so this test fixes only its length, eight
// characters, and not which clock text this start gives.
TEST(OutcomeText, BusyNamesTheRunningJobAndItsStart) {
    const std::uint32_t started = 1'700'000'000;
    const QString time = StartTime(started);
    EXPECT_EQ(time.size(), 8);
    // BusyWith takes the job that is running, while the second argument is the job that was asked
    // for: here a restore runs and the backup has to wait.
    EXPECT_EQ(OutcomeLine(JobOutcome::BusyWith({JobKind::Restore, started}), JobKind::Backup),
              "the handheld is busy with a restore (started " + time +
                  "); try again when it has finished");
    EXPECT_TRUE(OutcomeLine(JobOutcome::BusyWith({JobKind::Backup, started}), JobKind::Restore)
                    .contains("busy with a backup"));
    // A known job without a start time keeps its place in the line and shows a question mark
    // there. With neither of them, as in the next check, the line speaks of another job.
    EXPECT_TRUE(OutcomeLine(JobOutcome::BusyWith({JobKind::Network, std::nullopt}), JobKind::Backup)
                    .contains("(started ?)"));
    EXPECT_EQ(OutcomeLine(JobOutcome::BusyWith({}), JobKind::Backup),
              "the handheld is busy with another job; nothing was changed");
    EXPECT_EQ(OutcomeCaption(JobOutcome::BusyWith({}), JobKind::Restore),
              resources::kTextNotCompletedCaption);
}

TEST(OutcomeText, EveryAgentResultNamesItsStep) {
    const QString other = resources::LoadText(resources::kTextOtherFailure);
    // The numbers are cast so that a result without wording of its own shows up as the fallback
    // text; the streamed number tells which one failed. A result numbered above 8 is covered only
    // once this bound is raised.
    for (std::uint32_t result = 1; result <= 8; ++result) {
        const QString line = OutcomeLine(JobOutcome::AgentReported(static_cast<JobResult>(result)),
                                         JobKind::Restore);
        EXPECT_FALSE(line.isEmpty()) << result;
        EXPECT_NE(line, other) << result;
    }
    EXPECT_EQ(
        OutcomeLine(JobOutcome::AgentReported(JobResult::ContactStoreNotOpened), JobKind::Restore),
        "the contact store or the SIM card of the handheld could not be opened");
    EXPECT_EQ(OutcomeLine(JobOutcome::AgentReported(JobResult::FileNotRead), JobKind::Restore),
              "the handheld could not read the whole backup file, so not every contact was "
              "restored");
    // One this program does not know is a failure all the same.
    EXPECT_EQ(OutcomeLine(JobOutcome::AgentReported(static_cast<JobResult>(99)), JobKind::Backup),
              other);
}

TEST(OutcomeText, ALostLinkSaysWhetherTheHandheldMayStillBeAtWork) {
    EXPECT_TRUE(OutcomeLine(JobOutcome::LinkLostAfter(true), JobKind::Restore)
                    .contains("may still be replacing them"));
    EXPECT_TRUE(OutcomeLine(JobOutcome::LinkLostAfter(true), JobKind::Network)
                    .contains("may still be applying them"));
    // Both halves are needed for the warning: a restore with the flag false and a backup with the
    // flag true each get the plain line.
    for (const auto& [outcome, job] :
         {std::pair{JobOutcome::LinkLostAfter(false), JobKind::Restore},
          std::pair{JobOutcome::LinkLostAfter(true), JobKind::Backup}})
        EXPECT_EQ(OutcomeLine(outcome, job), "Device is not connected, please try again.");
}

TEST(OutcomeText, ALocalFileNamesTheFileAndTheSystemsReason) {
    // The reason is the system's English wording for the error number, so the expected text
    // depends on the platform and its locale.
    EXPECT_EQ(OutcomeLine(JobOutcome::LocalFileFailed(ENOSPC, "/data/x.cvs"), JobKind::Backup),
              "/data/x.cvs: No space left on device");
    EXPECT_EQ(OutcomeSentence(JobOutcome::LocalFileFailed(ENOENT, "/data/x.cvs"), JobKind::Restore),
              "/data/x.cvs: No such file or directory.");
}

TEST(OutcomeText, SentencesBeginInUpperCaseAndEndWithAStop) {
    EXPECT_EQ(OutcomeSentence(JobOutcome::Of(JobFailure::AgentStopped), JobKind::Backup),
              "The program on the handheld stopped answering.");
    // An outcome holding no failure gives no sentence at all, not a lone stop.
    EXPECT_TRUE(OutcomeSentence(JobOutcome{}, JobKind::Backup).isEmpty());
}

}  // namespace
}  // namespace kelvo::outcome
