/*
 * Checks that faults set, changed or consumed through one connection are seen by the next call on
 * another, whether that connection belongs to the same object, a second Handheld on the same
 * directory or a separate process. The tests also pin down how a fault's value is read: as a
 * number, as a count that Consume uses up, or as a time in milliseconds after which the fault is
 * no longer active.
 */
#include "handheld/core/faults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "handheld/core/processes.h"
#include "handheld/core/text.h"
#include "test_handheld.h"

namespace handheld {
namespace {

using testing::HandheldTest;

class FaultsTest : public HandheldTest {
protected:
    // Runs the test helper in a process of its own on this handheld and
    // answers its exit code.
    std::uint32_t RunHelper(const std::string& commandLine) {
        // Installed on first use, so tests that start no process skip the work and later calls in
        // the same test reuse the file.
        if (!helperInstalled_) {
            InstallHelper(u"\\Windows\\FaultHelper.exe");
            helperInstalled_ = true;
        }
        auto process = hh_->processes().Start(u"\\Windows\\FaultHelper.exe", ToUtf16(commandLine));
        EXPECT_TRUE(process);
        // 255 stands apart from the 0 and 1 that the tests expect from the helper, so a failed
        // start cannot pass for either answer.
        if (!process) return 255;
        EXPECT_EQ(process->Wait(INFINITE), WAIT_OBJECT_0);
        return process->ExitCode().value_or(255);
    }

    bool helperInstalled_ = false;
};

TEST_F(FaultsTest, SetListClearAcrossHandheldObjects) {
    auto& faults = hh_->faults();
    ASSERT_TRUE(faults.Set("pim.open"));
    ASSERT_TRUE(faults.Set("fs.busy:\\Windows\\a.cvs", "1500"));
    ASSERT_TRUE(faults.Set("fs.busy:\\Windows\\a.cvs", "2500"));  // replaces
    EXPECT_FALSE(faults.Set(""));

    // A second object on the same directory reads the rows through its own connection.
    auto other = Handheld::Open(dir_);
    ASSERT_TRUE(other);
    const auto list = other->faults().List();
    ASSERT_EQ(list.size(), 2u);
    // The list is sorted by name, not by the order of setting: "fs..." comes before "pim..."
    // although pim.open was set first.
    EXPECT_EQ(list[0].name, "fs.busy:\\Windows\\a.cvs");
    EXPECT_EQ(list[0].value, "2500");
    EXPECT_EQ(list[1].name, "pim.open");
    EXPECT_EQ(other->faults().Number("fs.busy:\\Windows\\a.cvs", -1), 2500);
    // pim.open is set but has no value, so Number gives the fallback, just as it does for a name
    // that is absent.
    EXPECT_EQ(other->faults().Number("pim.open", -1), -1);
    EXPECT_EQ(other->faults().Number("absent", 7), 7);

    ASSERT_TRUE(other->faults().Clear("pim.open"));
    EXPECT_FALSE(faults.IsSet("pim.open"));
    ASSERT_TRUE(faults.ClearAll());
    EXPECT_TRUE(other->faults().List().empty());
}

TEST_F(FaultsTest, CountsAndTimes) {
    auto& faults = hh_->faults();
    faults.Set("sim.read", "2");
    // The count goes 2, 1, gone: the second Consume still succeeds and removes the fault, and the
    // third finds nothing.
    EXPECT_TRUE(faults.Consume("sim.read"));
    EXPECT_TRUE(faults.Consume("sim.read"));
    EXPECT_FALSE(faults.Consume("sim.read"));
    EXPECT_FALSE(faults.IsSet("sim.read"));

    faults.Set("pim.logon");
    // Without a count the fault is not used up, however often it is consumed.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(faults.Consume("pim.logon"));
    EXPECT_FALSE(faults.Consume("never.set"));

    faults.Set("slow", "3600000");
    // One hour, far longer than the test runs. A value of 0 is over at once, and no value at all
    // means no time limit.
    EXPECT_TRUE(faults.Active("slow"));
    faults.Set("slow", "0");
    EXPECT_FALSE(faults.Active("slow"));
    faults.Set("slow");
    EXPECT_TRUE(faults.Active("slow"));
}

// Each connection keeps a copy of the faults; none of these may let it answer
// from a copy that another connection or process has made old.
TEST_F(FaultsTest, ChangesByAnotherConnectionAreSeenAtTheNextCall) {
    auto& faults = hh_->faults();
    auto other = Handheld::Open(dir_);
    ASSERT_TRUE(other);
    // Repeated so that the copy is refilled and outdated several times over, not just on its first
    // load. Each round ends with the table empty, which the first check of the next round relies
    // on.
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(faults.IsSet("reg.writefail"));
        ASSERT_TRUE(other->faults().Set("reg.writefail", "a"));
        EXPECT_TRUE(faults.IsSet("reg.writefail"));
        EXPECT_EQ(faults.Get("reg.writefail")->value, "a");
        ASSERT_TRUE(other->faults().Set("reg.writefail", "b"));  // same name, new value
        // The name is unchanged here, so noticing only added or removed names would not be enough.
        EXPECT_EQ(faults.Get("reg.writefail")->value, "b");
        EXPECT_EQ(faults.List().size(), 1u);
        ASSERT_TRUE(other->faults().Clear("reg.writefail"));
        EXPECT_FALSE(faults.IsSet("reg.writefail"));
        ASSERT_TRUE(other->faults().Set("x"));
        EXPECT_TRUE(faults.Consume("x"));
        ASSERT_TRUE(other->faults().ClearAll());
        EXPECT_FALSE(faults.Consume("x"));
        EXPECT_TRUE(faults.List().empty());
    }
}

TEST_F(FaultsTest, OwnWritesAreSeenAtTheNextCall) {
    auto& faults = hh_->faults();
    // This read fills the copy while the table is empty, so the Set that follows has to drop it.
    EXPECT_FALSE(faults.IsSet("a"));
    ASSERT_TRUE(faults.Set("a", "1"));
    EXPECT_EQ(faults.Number("a", -1), 1);
    ASSERT_TRUE(faults.Set("a", "2"));
    EXPECT_EQ(faults.Number("a", -1), 2);
    ASSERT_TRUE(faults.Clear("a"));
    EXPECT_FALSE(faults.IsSet("a"));
    ASSERT_TRUE(faults.Set("a"));
    ASSERT_TRUE(faults.ClearAll());
    EXPECT_FALSE(faults.Consume("a"));
}

TEST_F(FaultsTest, ACountConsumedElsewhereIsSeenHereAndTheOtherWayRound) {
    auto& faults = hh_->faults();
    auto other = Handheld::Open(dir_);
    ASSERT_TRUE(other);
    ASSERT_TRUE(faults.Set("sim.read", "4"));
    EXPECT_EQ(faults.Number("sim.read", -1), 4);  // both keep a copy now
    EXPECT_EQ(other->faults().Number("sim.read", -1), 4);
    // From 4, the turns alternate between the connections: 3, 2, 1, then gone. A Consume that
    // worked from an old copy would take the same unit twice.
    EXPECT_TRUE(other->faults().Consume("sim.read"));
    EXPECT_EQ(faults.Number("sim.read", -1), 3);
    EXPECT_TRUE(faults.Consume("sim.read"));
    EXPECT_EQ(faults.Number("sim.read", -1), 2);
    EXPECT_EQ(other->faults().Number("sim.read", -1), 2);
    EXPECT_TRUE(other->faults().Consume("sim.read"));
    EXPECT_TRUE(faults.Consume("sim.read"));  // the last one
    EXPECT_FALSE(other->faults().Consume("sim.read"));
    EXPECT_FALSE(faults.IsSet("sim.read"));
    EXPECT_FALSE(other->faults().IsSet("sim.read"));
}

TEST_F(FaultsTest, ChangesByAnotherProcessAreSeenAtTheNextCall) {
    auto& faults = hh_->faults();
    EXPECT_FALSE(faults.IsSet("pim.count"));
    ASSERT_EQ(RunHelper("faultset pim.count 2"), 0u);
    EXPECT_EQ(faults.Number("pim.count", -1), 2);
    ASSERT_EQ(RunHelper("faultconsume pim.count"), 0u);
    EXPECT_EQ(faults.Number("pim.count", -1), 1);
    EXPECT_TRUE(faults.Consume("pim.count"));
    // Our Consume took the last unit, so the helper finds nothing and exits with 1.
    EXPECT_EQ(RunHelper("faultconsume pim.count"), 1u) << "the other process missed our consume";
    ASSERT_EQ(RunHelper("faultset pim.count"), 0u);
    EXPECT_TRUE(faults.Consume("pim.count"));
    ASSERT_EQ(RunHelper("faultclear pim.count"), 0u);
    EXPECT_FALSE(faults.Consume("pim.count"));
}

TEST_F(FaultsTest, ATimedFaultEndsWithoutAnyWrite) {
    auto& faults = hh_->faults();
    ASSERT_TRUE(faults.Set("fs.busy:\\a", "100"));
    // Without this read the later check would load the row afresh and would not show that a cached
    // fault expires too.
    faults.Active("fs.busy:\\a");  // read into the copy
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(faults.Active("fs.busy:\\a"));
    // Running out of time ends only the effect; the row stays until it is cleared.
    EXPECT_TRUE(faults.IsSet("fs.busy:\\a"));
}

}  // namespace
}  // namespace handheld
