// The window's endings as the desktop session brings them: a signal from
// outside ends the program as closing its window does (the socket of the
// running copy gone, exit code 0; tests/sessions/ending_signal_session_test
// sees the agent go too), and without a display it says so in one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "e2e_support.h"

namespace kelvo::e2e {
namespace {

using ::testing::MatchesRegex;

// The environment without a display or a platform of Qt's choosing (nor a
// session that would let Qt find one by itself).
std::vector<std::string> WithoutDisplay(std::vector<std::string> environment) {
    std::erase_if(environment, [](const std::string& variable) {
        return variable.starts_with("DISPLAY=") || variable.starts_with("WAYLAND_DISPLAY=") ||
               variable.starts_with("QT_QPA_PLATFORM=") ||
               variable.starts_with("XDG_SESSION_TYPE=") ||
               variable.starts_with("XDG_RUNTIME_DIR=");
    });
    return environment;
}

class WindowEndings : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(handheld_.made());
        ASSERT_TRUE(handheld_.Serve());
        MakeRuntimeFolder(run_);
    }
    std::vector<std::string> Environment() const {
        std::vector<std::string> environment =
            WithOwnProfile(WithoutDisplay(LocaleEnvironment({"LC_ALL=C"})), base_);
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        environment = WithVariable(std::move(environment), "XDG_RUNTIME_DIR=" + run_.string());
        environment.push_back("KELVO_HANDHELD_SOCKET=" + handheld_.socket().string());
        return environment;
    }

    const TempFolder folder_{"window-endings-e2e"};
    const std::filesystem::path base_ = folder_.path();
    const std::filesystem::path run_ = base_ / "run";
    ServedHandheld handheld_{base_, "hh", {"--contacts", "2"}};
};

TEST_P(WindowEndings, ASignalEndsTheProgramAsClosingItsWindowDoes) {
    const auto socket = run_ / "KelvoAssistant_Tarvik.sock";

    BackgroundProgram window(Environment(), {KELVO_ASSISTANT_PATH}, base_);
    ASSERT_TRUE(window.started());
    // Up once the running copy listens.
    ASSERT_TRUE(Appears(socket));
    window.Signal(GetParam());
    const ProgramRun ended = window.Wait();
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    EXPECT_FALSE(std::filesystem::exists(socket));
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowEndings, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& param) { return std::string(sigabbrev_np(param.param)); });

TEST(WindowWithoutADisplay, SaysSoInOneLineAndExitsOne) {
    const TempFolder runtime("window-no-display");
    std::vector<std::string> none = WithoutDisplay(LocaleEnvironment({"LC_ALL=C"}));
    none = WithVariable(std::move(none), "XDG_RUNTIME_DIR=" + runtime.path().string());
    struct Case {
        std::vector<std::string> environment;
        std::string said;
    };
    std::vector<std::string> unreachable = none;
    unreachable.push_back("DISPLAY=:97");
    for (const Case& c :
         {Case{none,
               "KelvoAssistant: cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY "
               "is set\n"},
          Case{unreachable, "KelvoAssistant: cannot open the display :97: [^\n]+\n"}}) {
        const ProgramRun run = RunProgramIn(c.environment, {KELVO_ASSISTANT_PATH});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, MatchesRegex(c.said));
    }
}

}  // namespace
}  // namespace kelvo::e2e
