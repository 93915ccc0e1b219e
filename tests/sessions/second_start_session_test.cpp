// A second start of the program while one runs: the second copy ends by
// itself, whichever came first, and the running one comes to the front
// with the file the second was started with, then carries on.

#include <CDesktopApp.h>
#include <MainDialogLayout.h>
#include <gtest/gtest.h>
#include <kelvo/resources/CInstanceLock.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QThread>
#include <functional>

#include "EmulatedHandheld.h"
#include "ProgramSession.h"
#include "ProgramTexts.h"
#include "SessionHome.h"
#include "SessionSteps.h"
#include "UserActions.h"

namespace kelvo::sessions {
namespace {

// Bounds a copy that would otherwise run on; no time is measured.
constexpr int kPatienceMs = 30000;

void StartProgram(QProcess& program, const QStringList& arguments = {}) {
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KELVO_ASSISTANT_PATH), arguments);
}

// A backup file of one contact, as `kelvo import` writes it.
QString MakeFile(const QString& name) {
    const QString path = Home().Scratch() + u'/' + name;
    QProcess import;
    import.start(QStringLiteral(KELVO_COMMAND_PROGRAM),
                 {QStringLiteral("import"), QStringLiteral("-"), path});
    import.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada\r\nN:;Ada;;;\r\nEND:VCARD\r\n");
    import.closeWriteChannel();
    if (!import.waitForFinished(kPatienceMs) || import.exitCode() != 0) return {};
    return path;
}

// Lets the window take what the second copy handed over.
bool WaitFor(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(kPatienceMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QString ChosenLine(const app::CMainDialog& window) {
    const QList<QListWidgetItem*> chosen = window.Restore().List()->selectedItems();
    return chosen.size() == 1 ? chosen.front()->text() : QString();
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
        EXPECT_EQ(Captions(session.TakeNewBoxes()),
                  QStringList{Text(resources::kTextBackupCompleteCaption)});
    });
    EXPECT_TRUE(run.windowShown);
    EXPECT_FALSE(run.secondCopy);
}

// Opening backups from a file manager while the window is minimised: each
// start brings the window back on the restore page with that file chosen,
// one listed already as well.
TEST(SecondStart, BringsTheWindowBackWithTheFileItWasStartedWith) {
    const QString older = MakeFile(QStringLiteral("Older.cvs"));
    const QString newer = MakeFile(QStringLiteral("Newer.cvs"));
    ASSERT_FALSE(older.isEmpty());
    ASSERT_FALSE(newer.isEmpty());
    ProgramSession session;
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        ASSERT_EQ(window.CurrentPage(), app::PageBackup);
        for (const QString& file : {older, newer, older}) {
            SCOPED_TRACE(file.toStdString());
            window.showMinimized();
            ASSERT_TRUE(WaitFor([&] { return window.isMinimized(); }));
            QProcess second;
            // From another folder, by a relative name, as a file manager may.
            second.setWorkingDirectory(Home().Scratch());
            StartProgram(second, {QFileInfo(file).fileName()});
            ASSERT_TRUE(second.waitForFinished(kPatienceMs));
            EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(second.exitCode(), 0);
            const QString name = QFileInfo(file).completeBaseName();
            EXPECT_TRUE(WaitFor([&] { return ChosenLine(window) == name; }))
                << ChosenLine(window).toStdString();
            EXPECT_FALSE(window.isMinimized());
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(window.CurrentPage(), app::PageRestore);
            EXPECT_TRUE(CanPressControl(window, kRestoreButton));
            window.SwitchPage(app::PageBackup);
        }
        EXPECT_EQ(window.Restore().List()->count(), 2);
        // A start with no file brings the window back as it was.
        window.showMinimized();
        ASSERT_TRUE(WaitFor([&] { return window.isMinimized(); }));
        QProcess plain;
        StartProgram(plain);
        ASSERT_TRUE(plain.waitForFinished(kPatienceMs));
        EXPECT_EQ(plain.exitCode(), 0);
        EXPECT_TRUE(WaitFor([&] { return !window.isMinimized(); }));
        EXPECT_EQ(window.CurrentPage(), app::PageBackup);
    });
    EXPECT_TRUE(run.windowShown);
    EXPECT_FALSE(run.secondCopy);
}

// The first start with a file opens on the restore page with it chosen.
TEST(SecondStart, AFirstStartWithAFileOpensOnItsRestorePage) {
    const QString file = MakeFile(QStringLiteral("Mine.cvs"));
    ASSERT_FALSE(file.isEmpty());
    ProgramSession session;
    session.StartWith({file});
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        EXPECT_EQ(window.CurrentPage(), app::PageRestore);
        EXPECT_EQ(ChosenLine(window), QStringLiteral("Mine"));
        EXPECT_TRUE(CanPressControl(window, kRestoreButton));
    });
    EXPECT_TRUE(run.windowShown);
}

// A file it cannot offer: the restore page's box says why, in front of
// the window, and the list stays without it.
TEST(SecondStart, AFirstStartWithAFileItCannotOfferSaysWhy) {
    const QString missing = Home().Scratch() + QStringLiteral("/Missing.cvs");
    const QString notABackup = Home().Scratch() + QStringLiteral("/Notes.cvs");
    {
        QFile notes(notABackup);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("shopping list");
    }
    struct Case {
        QString file;
        QString line;
    };
    for (const Case& c :
         {Case{missing, missing + QStringLiteral(" cannot be read: No such file or directory")},
          Case{notABackup, QStringLiteral("Invalid file.")},
          Case{Home().Scratch(),
               Home().Scratch() + QStringLiteral(" cannot be read: Is a directory")}}) {
        SCOPED_TRACE(c.file.toStdString());
        ProgramSession session;
        session.StartWith({c.file});
        const ProgramRun run = session.Play(
            [&](app::CMainDialog& window) { EXPECT_EQ(window.Restore().List()->count(), 0); });
        EXPECT_TRUE(run.windowShown);
        ASSERT_EQ(session.Boxes().size(), 1u);
        EXPECT_EQ(session.Boxes()[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(session.Boxes()[0].lines[0], c.line);
    }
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
