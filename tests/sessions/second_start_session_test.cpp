// A second start of the program while one runs: the second copy ends by
// itself, whichever came first, and the running one carries on.

#include <CDesktopApp.h>
#include <gtest/gtest.h>
#include <kelvo/resources/CInstanceLock.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include "EmulatedHandheld.h"
#include "ProgramSession.h"
#include "ProgramTexts.h"
#include "SessionHome.h"
#include "SessionSteps.h"

namespace kelvo::sessions {
namespace {

// Bounds a copy that would otherwise run on; no time is measured.
constexpr int kPatienceMs = 30000;

void StartProgram(QProcess& program) {
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KELVO_ASSISTANT_PATH), {});
}

bool SomeCopyHoldsTheLock() {
    std::unique_ptr<kelvo::resources::CInstanceLock> probe;
    return kelvo::resources::CInstanceLock::Acquire(
               QString::fromLatin1(kelvo::app::kInstanceMutexName), probe) ==
           kelvo::resources::CInstanceLock::Result::AlreadyHeld;
}

void EndProgram(QProcess& program) {
    if (program.state() == QProcess::NotRunning) return;
    program.kill();
    program.waitForFinished(kPatienceMs);
}

TEST(SecondStart, WhileTheWindowIsOpenTheNewCopyEndsAndTheOpenOneWorksOn) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    ASSERT_TRUE(phone.Cradle());

    ProgramSession session;
    QProcess second;
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        StartProgram(second);
        ASSERT_TRUE(second.waitForStarted(kPatienceMs));
        const bool ended = second.waitForFinished(kPatienceMs);
        EndProgram(second);
        ASSERT_TRUE(ended) << "the second copy did not end by itself";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);

        QString why;
        ASSERT_TRUE(
            BackUp(window, {true, true, QStringLiteral("after-second-start")}, nullptr, &why))
            << why.toStdString();
        EXPECT_EQ(Captions(session.TakeNewBoxes()), QStringList{Text(kTextBackupCompleteCaption)});
    });
    EXPECT_TRUE(run.windowShown);
    EXPECT_FALSE(run.secondCopy);
}

TEST(SecondStart, WhileAnotherCopyRunsThisOneEndsAtOnceAndStartsOnceItIsGone) {
    QProcess first;
    StartProgram(first);
    ASSERT_TRUE(first.waitForStarted(kPatienceMs));
    const QDeadlineTimer deadline(kPatienceMs);
    while (!SomeCopyHoldsTheLock() && first.state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(10);
    ASSERT_TRUE(SomeCopyHoldsTheLock()) << "the first copy never started up";

    ProgramSession session;
    const ProgramRun whileRunning = session.Play([](app::CMainDialog&) {});
    EXPECT_TRUE(whileRunning.secondCopy);
    EXPECT_FALSE(whileRunning.windowShown);
    EXPECT_EQ(whileRunning.exitCode, 0);
    EXPECT_TRUE(session.Boxes().empty()) << "a second copy ends silently";
    EXPECT_EQ(first.state(), QProcess::Running) << "the first copy must run on";

    EndProgram(first);
    const ProgramRun afterwards = session.Play([](app::CMainDialog&) {});
    EXPECT_TRUE(afterwards.windowShown);
    EXPECT_FALSE(afterwards.secondCopy);
}

}  // namespace
}  // namespace kelvo::sessions
