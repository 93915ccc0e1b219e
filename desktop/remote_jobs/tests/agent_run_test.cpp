// The status-key exchange with a scripted agent: order of the desktop's
// writes, bar positions and their high-water mark, the cancel points, the
// flag reset, and the end of an agent that stopped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kelvo/jobs/agent_run.h>
#include <kelvo/jobs/poll_schedule.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>

#include "fake_device.h"
#include "fake_progress.h"
#include "job_test_support.h"

namespace kelvo::jobs::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Le;

AgentStep Running(std::uint32_t total, std::uint32_t current) {
    return {{u"BackupFlag", 1}, {u"TotalItem", total}, {u"CurItem", current}};
}
const AgentStep kDone{{u"BackupFlag", 2}};
// The flag the agent raises once it has counted; seen by the wait for it.
const AgentStep kStarted{{u"BackupFlag", 1}};

TEST(RunAgentAndWait, ResetsTheKeyBeforeStartingTheAgentAndTheFlagAfterIt) {
    FakeDevice device;
    device.status = {
        {u"BackupFlag", 2}, {u"TotalItem", 9}, {u"CurItem", 9}};  // an earlier run's end
    device.agentScript = {{}, Running(4, 2), kDone};
    FakeProgress progress;
    EXPECT_EQ(RunAgentAndWait(progress, device, base::kBackupFlag, base::kBackupAll, kTiming),
              AgentRunResult::Finished);
    EXPECT_THAT(device.log,
                ElementsAre("set TotalItem=0", "set CurItem=0", "set BackupFlag=0",
                            "start \\Windows\\Tolvane.exe BackupAll", "set BackupFlag=0"));
    EXPECT_EQ(device.status[u"BackupFlag"], 0u);
    EXPECT_EQ(device.openKeys, 0);
}

// The count a job's report gives comes through the job's own key, written
// by the agent before its final flag; an agent that wrote none cut nothing.
TEST(RunAgentAndWait, RecordsTheAgentsLastCountOfItsJob) {
    struct Case {
        std::u16string_view flag;
        std::u16string_view value;
        std::optional<std::uint32_t> written;
        std::uint32_t cutTexts;
        std::int32_t oddCount;
    };
    for (const Case& c : {Case{base::kBackupFlag, u"CutTexts", 3u, 3, 0},
                          Case{base::kBackupFlag, u"CutTexts", std::nullopt, 0, 0},
                          Case{base::kBackupFlag, u"OddCount", 4u, 0, 0},
                          Case{base::kRestoreFlag, u"OddCount", 2u, 0, 2},
                          Case{base::kRestoreFlag, u"OddCount", 0xFFFFFFFFu, 0, -1},
                          Case{base::kRestoreFlag, u"CutTexts", 5u, 0, 0}}) {
        FakeDevice device;
        const std::u16string flag(c.flag);
        AgentStep last{{flag, 2}};
        if (c.written) last[std::u16string(c.value)] = *c.written;
        device.agentScript = {{{flag, 1}, {u"TotalItem", 1}}, last};
        FakeProgress progress;
        EXPECT_EQ(RunAgentAndWait(progress, device, c.flag, base::kBackupAll, kTiming),
                  AgentRunResult::Finished);
        EXPECT_EQ(progress.CutTexts(), c.cutTexts);
        EXPECT_EQ(progress.OddCount(), c.oddCount);
        EXPECT_EQ(device.openKeys, 0);
    }
}

struct BarCase {
    const char* name;
    std::vector<AgentStep> script;
    std::vector<int> bars;
    std::int32_t lastCurrent;
    std::int32_t lastTotal;
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class RunAgentBars : public ::testing::TestWithParam<BarCase> {};

TEST_P(RunAgentBars, MovesTheBarToTheHighestPercentageSeen) {
    FakeDevice device;
    device.agentScript = GetParam().script;
    FakeProgress progress;
    ASSERT_EQ(RunAgentAndWait(progress, device, base::kBackupFlag, base::kBackupDevice, kTiming),
              AgentRunResult::Finished);
    EXPECT_THAT(progress.bars, ElementsAreArray(GetParam().bars));
    EXPECT_EQ(progress.CurrentItem(), GetParam().lastCurrent);
    EXPECT_EQ(progress.TotalItem(), GetParam().lastTotal);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, RunAgentBars,
    ::testing::Values(
        BarCase{"rising_then_falling",
                {kStarted, Running(10, 5), Running(10, 3), Running(10, 8), kDone},
                {0, 50, 50, 80, 80, 100},
                8,
                10},
        BarCase{"truncating",
                {kStarted, Running(3, 1), Running(3, 2), kDone},
                {0, 33, 66, 66, 100},
                2,
                3},
        BarCase{
            "total_never_known", {kStarted, Running(0, 0), Running(0, 0), kDone}, {0, 100}, 0, 0},
        BarCase{"finished_before_first_poll", {kDone}, {0, 100}, 0, 0},
        BarCase{"current_above_total", {kStarted, Running(4, 9), kDone}, {0, 100, 100, 100}, 9, 4},
        BarCase{"late_start", {{}, {}, kStarted, Running(2, 1), kDone}, {0, 50, 50, 100}, 1, 2},
        // The counts are signed: a current item below zero gives a negative
        // percentage, which never lowers the mark.
        BarCase{"current_below_zero",
                {kStarted, Running(10, 5), Running(10, 0xFFFFFFFFu), kDone},
                {0, 50, 50, 50, 100},
                -1,
                10},
        // A total below zero is no total: the bar is left alone.
        BarCase{
            "total_below_zero", {kStarted, Running(0x80000000u, 5), kDone}, {0, 100}, 5, INT32_MIN},
        // current × 100 does not fit in 32 bits; the quotient still does.
        BarCase{"product_beyond_32_bits",
                {kStarted, Running(30'000'000, 25'000'000), kDone},
                {0, 83, 83, 100},
                25'000'000,
                30'000'000}),
    [](const ::testing::TestParamInfo<BarCase>& param) { return param.param.name; });

TEST(RunAgentAndWait, CancelWhileTheAgentRunsKeepsTheAgentsFlag) {
    FakeDevice device;
    device.agentScript = {Running(10, 1), Running(10, 2), Running(10, 3), Running(10, 4)};
    FakeProgress progress;
    device.onSleep = [&](int number) {
        if (number == 2) progress.RequestCancel();
    };
    EXPECT_EQ(RunAgentAndWait(progress, device, base::kBackupFlag, base::kBackupSim, kTiming),
              AgentRunResult::Cancelled);
    EXPECT_EQ(device.status[u"BackupFlag"], 1u);
    EXPECT_EQ(device.sleeps, 3);  // the check before the next pause stopped it
    EXPECT_EQ(progress.bars.back(), 100);
}

TEST(RunAgentAndWait, CancelBeforeTheAgentBeginsStopsWithoutAPause) {
    FakeDevice device;
    FakeProgress progress;
    progress.RequestCancel();
    EXPECT_EQ(RunAgentAndWait(progress, device, base::kRestoreFlag, base::kRestoreCommand, kTiming),
              AgentRunResult::Cancelled);
    EXPECT_EQ(device.sleeps, 0);
    EXPECT_EQ(device.commands.size(), 1u);
}

struct FailureCase {
    const char* name;
    std::function<void(FakeDevice&)> arrange;
    bool agentStarted;
    link::JobFailure failure;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class RunAgentFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RunAgentFailures, EndsFailedAndClosesTheKey) {
    FakeDevice device;
    GetParam().arrange(device);
    FakeProgress progress;
    EXPECT_EQ(RunAgentAndWait(progress, device, base::kBackupFlag, base::kBackupAll, kTiming),
              AgentRunResult::Failed);
    EXPECT_EQ(!device.commands.empty(), GetParam().agentStarted);
    EXPECT_EQ(device.openKeys, 0);
    EXPECT_EQ(progress.Outcome().failure, GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RunAgentFailures,
    ::testing::Values(
        FailureCase{"key_cannot_be_opened", [](FakeDevice& d) { d.keyCreates = false; }, false,
                    link::JobFailure::Other},
        FailureCase{"agent_cannot_start", [](FakeDevice& d) { d.processStarts = false; }, false,
                    link::JobFailure::Other},
        FailureCase{"flag_unreadable", [](FakeDevice& d) { d.unreadable.insert(u"BackupFlag"); },
                    true, link::JobFailure::Other},
        FailureCase{"flag_unreadable_while_running",
                    [](FakeDevice& d) {
                        d.agentScript = {Running(5, 1)};
                        d.onSleep = [&d](int n) {
                            if (n == 2) d.unreadable.insert(u"BackupFlag");
                        };
                    },
                    true, link::JobFailure::Other},
        FailureCase{"agent_never_begins", [](FakeDevice&) {}, true, link::JobFailure::AgentStopped},
        FailureCase{"agent_stops_midway",
                    [](FakeDevice& d) {
                        d.agentScript = {Running(5, 1), Running(5, 2)};
                    },
                    true, link::JobFailure::AgentStopped},
        FailureCase{"handheld_gone",
                    [](FakeDevice& d) {
                        d.agentScript = {Running(5, 1)};
                        d.onSleep = [&d](int n) {
                            if (n == 1) d.connectionLost = true;
                        };
                    },
                    true, link::JobFailure::LinkLost},
        // Another agent's job ran: ours refused, or the end we saw was not ours.
        FailureCase{"agent_refuses", [](FakeDevice& d) { d.agentAccepts = false; }, true,
                    link::JobFailure::Busy},
        FailureCase{"another_agents_job_ended",
                    [](FakeDevice& d) {
                        d.agentScript = {{{u"AgentProcess", 5}, {u"BackupFlag", 2}}};
                    },
                    true, link::JobFailure::Busy},
        FailureCase{"agent_reports_a_failure",
                    [](FakeDevice& d) {
                        d.agentScript = {{{u"JobResult", 4}, {u"BackupFlag", 2}}};
                    },
                    true, link::JobFailure::AgentFailed}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST(RunAgentAndWait, AFailureTheAgentReportsIsNamedAndTheFlagLeftAlone) {
    FakeDevice device;
    device.agentScript = {Running(3, 1), {{u"JobResult", 6}, {u"BackupFlag", 2}}};
    FakeProgress progress;
    EXPECT_EQ(RunAgentAndWait(progress, device, base::kBackupFlag, base::kBackupAll, kTiming),
              AgentRunResult::Failed);
    EXPECT_EQ(progress.Outcome().agentResult, base::JobResult::ContactsNotAdded);
    EXPECT_EQ(device.status.at(u"BackupFlag"), 2u);
}

// Another session's kelvo may take the agent's image away between this
// job's check and its start: the image is put back and started once more.
TEST(RunAgentAndWait, AnAgentImageTakenAwayBeforeTheStartIsPutBackOnce) {
    for (const bool startsAgain : {true, false}) {
        SCOPED_TRACE(startsAgain);
        FakeDevice device;
        if (startsAgain)
            device.processStartFailures = 1;
        else
            device.processStarts = false;
        device.agentScript = {kStarted, kDone};
        FakeProgress progress;
        EXPECT_EQ(RunAgentAndWait(progress, device, base::kBackupFlag, base::kBackupAll, kTiming),
                  startsAgain ? AgentRunResult::Finished : AgentRunResult::Failed);
        const auto starts = std::count(device.log.begin(), device.log.end(),
                                       "start \\Windows\\Tolvane.exe BackupAll");
        EXPECT_EQ(starts, 2);
        EXPECT_EQ(std::count(device.log.begin(), device.log.end(), "agent"), 1);
    }
}

TEST(RunAgentAndWait, AnAgentThatKeepsWorkingIsNotTakenForStopped) {
    FakeDevice device;
    // Far longer than the stall limit in all, but every pause brings news.
    for (std::uint32_t i = 1; i <= 40; ++i) device.agentScript.push_back(Running(40, i));
    device.agentScript.push_back(kDone);
    FakeProgress progress;
    EXPECT_EQ(RunAgentAndWait(progress, device, base::kBackupFlag, base::kBackupAll, kTiming),
              AgentRunResult::Finished);
}

TEST(RunAgentAndWait, StallLimitCountsOnlyPausesWithoutChange) {
    FakeDevice device;
    device.agentScript = {Running(5, 1)};
    FakeProgress progress;
    EXPECT_EQ(RunAgentAndWait(progress, device, base::kBackupFlag, base::kBackupAll, kTiming),
              AgentRunResult::Failed);
    // The start seen by the wait, its values by the first progress reading,
    // then pauses without change until they make the limit, and no more.
    ASSERT_GT(device.pauses.size(), 2u);
    const auto still = std::accumulate(device.pauses.begin() + 2, device.pauses.end(),
                                       std::chrono::milliseconds::zero());
    EXPECT_GE(still, kTiming.stallLimit);
    EXPECT_LT(still - device.pauses.back(), kTiming.stallLimit);
}

// An agent that died (kill -9) writes nothing again: its job ends about a
// second after its values stopped, not at the stall limit; one that still
// runs is left to the limit.
TEST(RunAgentAndWait, AnAgentThatIsGoneEndsItsJobWithinASecond) {
    for (const bool alive : {false, true}) {
        SCOPED_TRACE(alive);
        FakeDevice device;
        device.agentScript = {Running(5, 1)};
        device.agentAlive = alive;
        FakeProgress progress;
        EXPECT_EQ(RunAgentAndWait(progress, device, base::kBackupFlag, base::kBackupAll, kTiming),
                  AgentRunResult::Failed);
        EXPECT_EQ(progress.Outcome().failure, link::JobFailure::AgentStopped);
        ASSERT_GT(device.pauses.size(), 2u);
        const auto still = std::accumulate(device.pauses.begin() + 2, device.pauses.end(),
                                           std::chrono::milliseconds::zero());
        if (alive) {
            EXPECT_GE(still, kTiming.stallLimit);
        } else {
            EXPECT_GE(still, std::chrono::seconds(1));
            EXPECT_LT(still, std::chrono::seconds(2));
        }
    }
}

TEST(RunAgentAndWait, AnAgentDoneAtOnceIsSeenAtTheFirstShortPause) {
    FakeDevice device;
    device.agentScript = {kDone};
    FakeProgress progress;
    EXPECT_EQ(RunAgentAndWait(progress, device, base::kBackupFlag, base::kBackupAll, kTiming),
              AgentRunResult::Finished);
    EXPECT_THAT(device.pauses, ElementsAre(PollSchedule::kFirstPauses[0]));
}

// Each pause ends as soon as the job flag moves from what it last read, so
// an agent's start and end are seen when they come.
TEST(RunAgentAndWait, EveryPauseWatchesTheJobFlagAtItsLastReading) {
    FakeDevice device;
    device.agentScript = {{}, kStarted, Running(4, 2), kDone};
    FakeProgress progress;
    ASSERT_EQ(RunAgentAndWait(progress, device, base::kBackupFlag, base::kBackupAll, kTiming),
              AgentRunResult::Finished);
    using Watched = std::pair<std::u16string, std::uint32_t>;
    EXPECT_THAT(device.awaited, ElementsAre(Watched{u"BackupFlag", 0}, Watched{u"BackupFlag", 0},
                                            Watched{u"BackupFlag", 1}, Watched{u"BackupFlag", 1}));
}

// Cancel is looked at before every pause, so it is seen within one steady
// interval at most, however the pauses are spread.
TEST(RunAgentAndWait, NoPauseIsLongerThanTheSteadyInterval) {
    FakeDevice device;
    for (std::uint32_t i = 1; i <= 10; ++i) device.agentScript.push_back(Running(10, i));
    device.agentScript.push_back(kDone);
    FakeProgress progress;
    ASSERT_EQ(RunAgentAndWait(progress, device, base::kBackupFlag, base::kBackupAll, kTiming),
              AgentRunResult::Finished);
    EXPECT_THAT(device.pauses, Each(Le(kTiming.poll)));
    EXPECT_EQ(device.pauses.back(), kTiming.poll);
}

}  // namespace
}  // namespace kelvo::jobs::testing
