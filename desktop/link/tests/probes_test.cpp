/*
 * Checks IsSimReady over a live connection to an in-process handheld. The tests write the Status
 * value straight into the handheld's registry through device_, then ask for the answer over the
 * link, so the setup does not depend on the calls under test.
 */
#include <gtest/gtest.h>
#include <kelvo/link/connect_device.h>
#include <kelvo/link/probes.h>

#include "device_fixture.h"

namespace kelvo::link {
namespace {

class SimReadyTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Serve();
        ASSERT_TRUE(ConnectDevice());
    }
    void SetPhoneStatus(std::uint32_t status) {
        handheld::RegKey key;
        ASSERT_EQ(device_->registry().CreateKey(handheld::HKEY_LOCAL_MACHINE,
                                                u"System\\State\\Phone", key),
                  0u);
        ASSERT_EQ(key.SetDword(u"Status", status), 0u);
    }
};

TEST_F(SimReadyTest, FollowsTheNoCardAndLockedBits) {
    // Only bits 0x02 and 0x10 decide: 0xFFFFFFED has every bit but those two and is ready, while
    // 0x12 has just those two and is not.
    struct Case {
        std::uint32_t status;
        bool ready;
    } cases[] = {
        {0x00, true},        {0x01, true},         {0x04 | 0x08 | 0x20, true},
        {0xFFFFFFEDu, true}, {0x02, false},        {0x10, false},
        {0x12, false},       {0x02 | 0x40, false}, {0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SetPhoneStatus(c.status);
        EXPECT_EQ(IsSimReady(), c.ready) << std::hex << c.status;
    }
}

TEST_F(SimReadyTest, WithoutThePhoneStatusTheSimIsNotReady) {
    EXPECT_FALSE(IsSimReady()) << "no key";
    handheld::RegKey key;
    ASSERT_EQ(
        device_->registry().CreateKey(handheld::HKEY_LOCAL_MACHINE, u"System\\State\\Phone", key),
        0u);
    EXPECT_FALSE(IsSimReady()) << "no value";
    CeRapiUninit();
    // This write goes around the link, and 0 is a ready status, so the false below comes from the
    // ended connection.
    SetPhoneStatus(0);
    EXPECT_FALSE(IsSimReady()) << "no connection";
}

}  // namespace
}  // namespace kelvo::link
