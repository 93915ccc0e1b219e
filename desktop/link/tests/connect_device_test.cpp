#include <gtest/gtest.h>
#include <kelvo/link/connect_device.h>

#include "device_fixture.h"

namespace kelvo::link {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class ConnectDeviceTest : public DeviceTest {};

TEST_F(ConnectDeviceTest, FollowsTheHandheldsStartUpTime) {
    struct Case {
        std::uint32_t delayMs;
        bool connects;
    };
    // The short start-up leaves most of the limit to the connection itself,
    // which is slow on a loaded machine; the long one is well past the limit.
    const Case cases[] = {{0, true}, {kConnectLimitMs / 5, true}, {kConnectLimitMs + 300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delayMs);
        Serve(milliseconds(c.delayMs));
        const auto start = Clock::now();
        EXPECT_EQ(ConnectDevice(), c.connects);
        // The limit holds however slow the handheld is (a generous bound).
        EXPECT_LT(Clock::now() - start, milliseconds(c.delayMs) + milliseconds(2000));
        // Connected means the calls work; not connected means they fail.
        EXPECT_EQ(CeGetFileAttributes(u"\\Windows") != INVALID_FILE_ATTRIBUTES, c.connects);
    }
}

TEST_F(ConnectDeviceTest, NoServerIsNoHandheldAtOnce) {
    const auto start = Clock::now();
    EXPECT_FALSE(ConnectDevice());
    EXPECT_LT(Clock::now() - start, milliseconds(300));
    EXPECT_EQ(CeGetDeviceId(), 0u);
    EXPECT_EQ(CeCreateFile(u"\\Windows\\x", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL),
              INVALID_HANDLE_VALUE);
}

TEST_F(ConnectDeviceTest, ATimedOutConnectIsTornDownByTheNextOne) {
    Serve(milliseconds(800));
    EXPECT_FALSE(ConnectDevice());
    Serve();  // the handheld answers quickly now
    EXPECT_TRUE(ConnectDevice());
    EXPECT_NE(CeGetFileAttributes(u"\\Windows"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ConnectDeviceTest, StillConnectedUntilACallFailsOrTheHandheldEndsTheSession) {
    EXPECT_FALSE(StillConnected()) << "no connect yet";
    Serve();
    ASSERT_TRUE(ConnectDevice());
    EXPECT_TRUE(StillConnected());
    EXPECT_NE(CeGetFileAttributes(u"\\Windows"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(StillConnected()) << "a call answered leaves it up";
    served_.Stop();  // ends every session
    EXPECT_FALSE(StillConnected());
    EXPECT_EQ(CeGetFileAttributes(u"\\Windows"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(StillConnected());
}

TEST_F(ConnectDeviceTest, EveryConnectBuildsANewConnection) {
    Serve();
    ASSERT_TRUE(ConnectDevice());
    const CeHandle before =
        CeCreateFile(u"\\Windows\\a.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(before, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(ConnectDevice());
    EXPECT_EQ(served_.server()->sessionsStarted(), 2u);
    // The first session ended, so its file is free again, and its handle is
    // refused rather than sent to the new session.
    const std::uint8_t byte = 1;
    std::uint32_t written = 0;
    EXPECT_FALSE(CeWriteFile(before, &byte, 1, &written));
    const CeHandle after =
        CeCreateFile(u"\\Windows\\a.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    EXPECT_NE(after, INVALID_HANDLE_VALUE);
    EXPECT_NE(after, before);
    EXPECT_TRUE(CeCloseHandle(after));
}

TEST_F(ConnectDeviceTest, StartUpRecordIsCheckedAndReportsItsResult) {
    Serve();
    RapiInit wrongSize;
    wrongSize.cbSize = 24;
    EXPECT_LT(CeRapiInitEx(&wrongSize), 0);
    EXPECT_LT(CeRapiInitEx(nullptr), 0);

    RapiInit init;
    init.cbSize = kRapiInitSize;
    ASSERT_GE(CeRapiInitEx(&init), 0);
    RapiInit twice;
    twice.cbSize = kRapiInitSize;
    EXPECT_EQ(CeRapiInitEx(&twice), CERAPI_E_ALREADYINITIALIZED);
    ASSERT_EQ(WaitForRapiEvent(init.heRapiInit, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(init.hrRapiInit, S_OK);
    CeRapiUninit();
    EXPECT_EQ(WaitForRapiEvent(init.heRapiInit, 0), WAIT_FAILED) << "an event of an ended start-up";
}

}  // namespace
}  // namespace kelvo::link
