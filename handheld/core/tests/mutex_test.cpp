/*
 * Checks named mutexes, first between handles of one process and then between this process and a
 * helper program started from the handheld's own folder tree. The helper creates the mutex and
 * reports through the registry whether the name was already there, and the tests poll for that
 * report before they go on. The rule under test is that a name lives as long as some process still
 * has a handle to it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "handheld/core/mutexes.h"
#include "test_handheld.h"

namespace handheld {
namespace {

using testing::HandheldTest;

class MutexTest : public HandheldTest {
protected:
    // Waits until the helper has written HKLM\Test "Existed"; the bound is
    // generous, as starting a process is slow on a loaded machine.
    std::optional<std::uint32_t> WaitForExisted() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < giveUp) {
            RegKey key;
            std::uint32_t existed = 0;
            // Until the helper has written its report the key or the value may be absent, so
            // either failure means another try after the pause.
            if (hh_->registry().OpenKey(HKEY_LOCAL_MACHINE, u"Test", key) == ERROR_SUCCESS &&
                key.QueryDword(u"Existed", existed) == ERROR_SUCCESS) {
                return existed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
};

TEST_F(MutexTest, ExistsWhileAnyHandleIsOpen) {
    auto& mutexes = hh_->mutexes();
    auto first = mutexes.Create(u"Tarvik_KelvoAssistant_Agent");
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->AlreadyExisted());
    auto second = mutexes.Create(u"Tarvik_KelvoAssistant_Agent");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->AlreadyExisted());
    // The temporary handle dies at the end of the statement, so the lower-case name does not
    // linger.
    EXPECT_FALSE(
        mutexes.Create(u"tarvik_kelvoassistant_agent")->AlreadyExisted());  // names keep case

    first->Close();
    EXPECT_TRUE(mutexes.Exists(u"Tarvik_KelvoAssistant_Agent"));  // the second still holds it
    second.reset();
    EXPECT_FALSE(mutexes.Exists(u"Tarvik_KelvoAssistant_Agent"));
    EXPECT_FALSE(mutexes.Create(u"Tarvik_KelvoAssistant_Agent")->AlreadyExisted());
    EXPECT_FALSE(mutexes.Create(u""));
}

TEST_F(MutexTest, AnotherProcessSeesTheNameAndItGoesWhenThatProcessEnds) {
    InstallHelper(u"\\Windows\\Helper.exe");
    auto holder =
        hh_->processes().Start(u"\\Windows\\Helper.exe", u"mutex Tarvik_KelvoAssistant_Agent");
    ASSERT_TRUE(holder);
    // This wait also fixes the order: the helper holds the name before this process asks for it.
    ASSERT_EQ(WaitForExisted(), 0u);

    auto mine = hh_->mutexes().Create(u"Tarvik_KelvoAssistant_Agent");
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->AlreadyExisted());
    // Our handle has to go first, or it would itself keep the name alive and the check after the
    // helper's end would fail.
    mine.reset();

    ASSERT_EQ(holder->Terminate(0), ERROR_SUCCESS);
    ASSERT_EQ(holder->Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_FALSE(hh_->mutexes().Exists(u"Tarvik_KelvoAssistant_Agent"));
    auto after = hh_->mutexes().Create(u"Tarvik_KelvoAssistant_Agent");
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->AlreadyExisted());
}

TEST_F(MutexTest, AProcessStartedWhileWeHoldTheNameSeesItExist) {
    InstallHelper(u"\\Windows\\Helper.exe");
    auto mine = hh_->mutexes().Create(u"Shared");
    ASSERT_TRUE(mine);
    auto other = hh_->processes().Start(u"\\Windows\\Helper.exe", u"mutex Shared");
    ASSERT_TRUE(other);
    EXPECT_EQ(WaitForExisted(), 1u);
    other->Terminate(0);
    other->Wait(INFINITE);
}

}  // namespace
}  // namespace handheld
