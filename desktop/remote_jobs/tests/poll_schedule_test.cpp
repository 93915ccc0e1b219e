// The pauses between readings of the status key: short ones first, then
// the steady interval, and never one longer than it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kelvo/jobs/poll_schedule.h>

#include <vector>

namespace kelvo::jobs::testing {
namespace {

using std::chrono::milliseconds;

struct ScheduleCase {
    const char* name;
    milliseconds steady;
    std::vector<milliseconds> pauses;  // the first ones the schedule gives
};

void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

class PollScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(PollScheduleTest, GivesShortPausesFirstThenTheSteadyOne) {
    PollSchedule schedule(GetParam().steady);
    std::vector<milliseconds> pauses;
    for (std::size_t i = 0; i < GetParam().pauses.size(); ++i) pauses.push_back(schedule.Next());
    EXPECT_EQ(pauses, GetParam().pauses);
}

INSTANTIATE_TEST_SUITE_P(
    Steady, PollScheduleTest,
    ::testing::Values(ScheduleCase{"program_interval",
                                   milliseconds(200),
                                   {milliseconds(10), milliseconds(20), milliseconds(50),
                                    milliseconds(100), milliseconds(200), milliseconds(200),
                                    milliseconds(200)}},
                      // A steady interval shorter than some first pauses caps them.
                      ScheduleCase{"short_interval",
                                   milliseconds(30),
                                   {milliseconds(10), milliseconds(20), milliseconds(30),
                                    milliseconds(30), milliseconds(30)}},
                      ScheduleCase{"one_millisecond",
                                   milliseconds(1),
                                   {milliseconds(1), milliseconds(1), milliseconds(1),
                                    milliseconds(1), milliseconds(1), milliseconds(1)}},
                      ScheduleCase{"long_interval",
                                   milliseconds(1000),
                                   {milliseconds(10), milliseconds(20), milliseconds(50),
                                    milliseconds(100), milliseconds(1000)}}),
    [](const ::testing::TestParamInfo<ScheduleCase>& param) { return param.param.name; });

}  // namespace
}  // namespace kelvo::jobs::testing
