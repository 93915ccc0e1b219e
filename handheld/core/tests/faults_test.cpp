#include "handheld/core/faults.h"

#include <gtest/gtest.h>

#include "test_handheld.h"

namespace handheld {
namespace {

using testing::HandheldTest;

class FaultsTest : public HandheldTest {};

TEST_F(FaultsTest, SetListClearAcrossHandheldObjects) {
    auto& faults = hh_->faults();
    ASSERT_TRUE(faults.Set("pim.open"));
    ASSERT_TRUE(faults.Set("fs.busy:\\Windows\\a.cvs", "1500"));
    ASSERT_TRUE(faults.Set("fs.busy:\\Windows\\a.cvs", "2500"));  // replaces
    EXPECT_FALSE(faults.Set(""));

    auto other = Handheld::Open(dir_);
    ASSERT_TRUE(other);
    const auto list = other->faults().List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "fs.busy:\\Windows\\a.cvs");
    EXPECT_EQ(list[0].value, "2500");
    EXPECT_EQ(list[1].name, "pim.open");
    EXPECT_EQ(other->faults().Number("fs.busy:\\Windows\\a.cvs", -1), 2500);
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
    EXPECT_TRUE(faults.Consume("sim.read"));
    EXPECT_TRUE(faults.Consume("sim.read"));
    EXPECT_FALSE(faults.Consume("sim.read"));
    EXPECT_FALSE(faults.IsSet("sim.read"));

    faults.Set("pim.logon");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(faults.Consume("pim.logon"));
    EXPECT_FALSE(faults.Consume("never.set"));

    faults.Set("slow", "3600000");
    EXPECT_TRUE(faults.Active("slow"));
    faults.Set("slow", "0");
    EXPECT_FALSE(faults.Active("slow"));
    faults.Set("slow");
    EXPECT_TRUE(faults.Active("slow"));
}

}  // namespace
}  // namespace handheld
