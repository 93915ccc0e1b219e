// The window ended by a signal (logging out, `kill`, Ctrl+C in its
// terminal) after a job: it closes as with its close button, taking the
// agent off the handheld, and the socket of the running copy goes with it.

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <string>

#include "EmulatedHandheld.h"
#include "ProgramSession.h"
#include "SessionHome.h"
#include "SessionSteps.h"

namespace kelvo::sessions {
namespace {

// Bounds a window that would otherwise stay; no time is measured.
constexpr int kPatienceMs = 30000;

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, ClosesTheWindowAsItsCloseButtonDoes) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    ASSERT_TRUE(phone.Cradle());
    const QString socket = Home().RuntimeFolder() + QStringLiteral("/KelvoAssistant_Tarvik.sock");

    ProgramSession session;
    bool closed = false;
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        QString path;
        QString why;
        ASSERT_TRUE(BackUp(window, {true, false, QStringLiteral("Before the signal")}, &path, &why))
            << why.toStdString();
        const std::optional<QStringList> during = phone.WindowsFolder();
        ASSERT_TRUE(during);
        ASSERT_TRUE(during->contains(QStringLiteral("Tolvane.exe"), Qt::CaseInsensitive));
        EXPECT_TRUE(QFileInfo::exists(socket));

        ASSERT_EQ(raise(GetParam()), 0);
        const QDeadlineTimer patience(kPatienceMs);
        while (window.isVisible() && !patience.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        closed = !window.isVisible();
    });
    ASSERT_TRUE(run.windowShown);
    EXPECT_TRUE(closed);
    EXPECT_EQ(run.exitCode, 0);
    const std::optional<QStringList> after = phone.WindowsFolder();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->contains(QStringLiteral("Tolvane.exe"), Qt::CaseInsensitive))
        << after->join(u' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(socket));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& param) { return std::string(sigabbrev_np(param.param)); });

}  // namespace
}  // namespace kelvo::sessions
