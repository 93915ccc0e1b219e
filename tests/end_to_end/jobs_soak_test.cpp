// A bounded soak: 300 mixed jobs from three `kelvo` processes at a time
// against one served handheld, which is now and then pulled mid-job and
// cradled again, and one of the three now and then killed with kill -9.
// After each round, once the handheld is quiet, it holds one of the two
// complete sets of contacts the restores bring, every restore that did not
// finish said so and left a whole safety copy, and without a pull every
// job that did not finish was told the handheld was busy.
// Not in the default test run: `ctest --preset soak`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <random>
#include <regex>
#include <string_view>
#include <thread>

#include "e2e_support.h"

namespace kelvo::e2e {
namespace {

constexpr int kRounds = 100;  // three jobs each

class JobsSoak : public ServedKelvoTest {
protected:
    JobsSoak()
        : ServedKelvoTest("kelvo-soak",
                          {"--contacts", "30", "--sim-entries", "3", "--sim-places", "10"}) {}
    // The safety copy a restore's first line names, "" when it names none.
    static std::string SafetyCopyOf(const std::string& out) {
        static const std::regex line(
            "Saved the handheld's contacts first to (.*); restore that "
            "file to undo the restore\\.");
        std::smatch found;
        return std::regex_search(out, found, line) ? found[1].str() : std::string();
    }
};

TEST_F(JobsSoak, EveryJobLeavesACompleteSetOrSaysItDidNotFinish) {
    // Two sets: what the handheld holds, and that with one contact more.
    const auto setA = base_ / "a.cvs";
    const auto setB = base_ / "b.cvs";
    ASSERT_EQ(Kelvo({"backup", "--device", "--sim", setA.string()}).exitCode, 0);
    const std::string holdingsA = handheld_->Holdings();
    ASSERT_EQ(handheld_->Handheld({"contacts", "add", "FirstName=Zed"}).exitCode, 0);
    ASSERT_EQ(Kelvo({"backup", "--device", "--sim", setB.string()}).exitCode, 0);
    const std::string holdingsB = handheld_->Holdings();
    // Slow enough that jobs overlap and pulls land inside them.
    ASSERT_EQ(handheld_->Handheld({"fault", "set", "pim.delay", "5"}).exitCode, 0);

    std::mt19937 random(20261225);
    const std::vector<std::vector<std::string>> jobs = {
        {"restore", "--yes", setA.string()},
        {"restore", "--yes", setB.string()},
        {"backup", "--device", "--sim", (base_ / "out.cvs").string()},
        {"counts", setA.string()},
    };
    int pulls = 0, kills = 0, finished = 0, refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto& first = jobs[random() % jobs.size()];
        const auto& second = jobs[random() % jobs.size()];
        const auto& third = jobs[random() % jobs.size()];
        const bool pull = random() % 6 == 0;
        const auto pullAfter = std::chrono::milliseconds(random() % 400);
        // Now and then the third front end is killed instead, its agent left
        // at work for the next jobs to wait for.
        const bool kill = !pull && random() % 6 == 0;
        const auto killAfter = std::chrono::milliseconds(random() % 400);
        auto one = std::async(std::launch::async, [&] { return Kelvo(first); });
        auto two = std::async(std::launch::async, [&] { return Kelvo(second); });
        BackgroundProgram three(environment_, Argv(third), base_);
        if (pull) {
            std::this_thread::sleep_for(pullAfter);
            handheld_->Kill();
            ++pulls;
        }
        if (kill) {
            std::this_thread::sleep_for(killAfter);
            three.Signal(SIGKILL);
            ++kills;
        }
        const ProgramRun runs[] = {one.get(), two.get(), three.Wait()};
        if (pull) {
            ASSERT_TRUE(handheld_->Serve());
        }
        ASSERT_TRUE(handheld_->WaitUntilQuiet(std::chrono::seconds(120)));

        const std::string now = handheld_->Holdings();
        EXPECT_TRUE(now == holdingsA || now == holdingsB) << now;
        for (const ProgramRun& run : runs) {
            if (run.exitCode == 128 + SIGKILL) continue;  // the one killed
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 3 ||
                        run.exitCode == 4)
                << run.exitCode << run.err;
            // Without a pull, a job that did not finish lost the handheld to
            // another, and says so.
            if (!pull) {
                EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 4) << run.exitCode << run.err;
                if (run.exitCode == 4) {
                    EXPECT_THAT(run.err, ::testing::HasSubstr("the handheld is busy with "));
                }
            }
            if (run.exitCode == 0) ++finished;
            if (run.exitCode == 4) ++refused;
            // A restore that did not finish says so, never "complete", and
            // the copy it made first is whole.
            const std::string copy = SafetyCopyOf(run.out);
            if (run.exitCode != 0 && !copy.empty()) {
                EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr("Restore complete.")));
                EXPECT_EQ(Kelvo({"counts", copy}).exitCode, 0) << copy;
            }
        }
    }
    RecordProperty("pulls", pulls);
    RecordProperty("kills", kills);
    RecordProperty("finished", finished);
    RecordProperty("refused", refused);
    EXPECT_GT(finished, 0);
}

}  // namespace
}  // namespace kelvo::e2e
