// The handheld pulled out of its cradle while the agent is backing it up:
// the program says the handheld is gone, leaves no backup file and no
// catalogue entry, and backs up normally once it is cradled again.

#include <CProgressDialog.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QSettings>

#include "EmulatedHandheld.h"
#include "ProgramSession.h"
#include "ProgramTexts.h"
#include "SessionHome.h"
#include "SessionSteps.h"
#include "UserActions.h"

namespace kelvo::sessions {
namespace {

TEST(PulledHandheld, DuringABackupNothingIsKeptAndTheNextBackupWorks) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    // The agent's output file stays busy: the agent, having counted the
    // contacts, waits for it, and the handheld is pulled meanwhile.
    ASSERT_TRUE(HoldBackupFile(phone));
    ASSERT_TRUE(phone.Cradle());

    ProgramSession session;
    QString path;
    bool pulledWhileRunning = false;
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        OnceTheBackupRuns watch(phone, [&](kelvo::app::CProgressDialog&) {
            phone.Freeze();
            // Still at work when everything stopped: the job has not seen its end.
            pulledWhileRunning = phone.StatusValue(QStringLiteral("BackupFlag")) == kFlagRunning;
            phone.Pull();
        });
        QString why;
        ASSERT_TRUE(BackUp(window, {true, true, QStringLiteral("pulled")}, &path, &why))
            << why.toStdString();
        ASSERT_TRUE(pulledWhileRunning) << "the agent ended before the handheld could be pulled";
        EXPECT_EQ(Captions(session.TakeNewBoxes()),
                  QStringList{Text(resources::kTextNoDeviceCaption)});
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_TRUE(window.Restore().Catalogue().empty());

        // Cradled again, without the busy file, the same backup works.
        ASSERT_TRUE(phone.Run(QStringLiteral("fault"), {QStringLiteral("clear")}).Ok());
        ASSERT_TRUE(phone.Cradle());
        ASSERT_TRUE(BackUp(window, {true, true, QStringLiteral("pulled")}, &path, &why))
            << why.toStdString();
        EXPECT_EQ(Captions(session.TakeNewBoxes()),
                  QStringList{Text(resources::kTextBackupCompleteCaption)});
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_EQ(window.Restore().Catalogue().size(), 1u);
    });
    ASSERT_TRUE(run.windowShown);
    QSettings profile;
    EXPECT_EQ(profile.value(QStringLiteral("RestoreFiles/Count")).toInt(), 1);
}

}  // namespace
}  // namespace kelvo::sessions
