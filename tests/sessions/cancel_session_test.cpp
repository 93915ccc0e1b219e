// The user cancels a backup while the agent is at work: the program ends
// quietly, keeps no backup file and no catalogue entry, and the handheld
// is ready for the next backup at once.

#include <CProgressDialog.h>
#include <gtest/gtest.h>
#include <kelvo/skin/CSkinButton.h>

#include <QApplication>
#include <QFileInfo>

#include "EmulatedHandheld.h"
#include "ProgramSession.h"
#include "ProgramTexts.h"
#include "SessionHome.h"
#include "SessionSteps.h"
#include "UserActions.h"

namespace kelvo::sessions {
namespace {

TEST(CancelSession, ACancelledBackupLeavesNothingAndTheNextOneWorks) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    // The agent waits for its busy output file, so that there is time to cancel.
    ASSERT_TRUE(HoldBackupFile(phone));
    ASSERT_TRUE(phone.Cradle());

    ProgramSession session;
    QString path;
    bool pressedCancel = false;
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        OnceTheBackupRuns watch(phone, [&](kelvo::app::CProgressDialog& progress) {
            pressedCancel = Press(progress.CancelButton());
        });
        QString why;
        ASSERT_TRUE(BackUp(window, {true, true, QStringLiteral("cancelled")}, &path, &why))
            << why.toStdString();
        ASSERT_TRUE(pressedCancel) << "Cancel could not be pressed while the agent was at work";
        EXPECT_TRUE(session.TakeNewBoxes().empty()) << "a cancelled backup ends quietly";
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_TRUE(window.Restore().Catalogue().empty());

        ASSERT_TRUE(phone.Run(QStringLiteral("fault"), {QStringLiteral("clear")}).Ok());
        ASSERT_TRUE(BackUp(window, {true, true, QStringLiteral("cancelled")}, &path, &why))
            << why.toStdString();
        EXPECT_EQ(Captions(session.TakeNewBoxes()),
                  QStringList{Text(resources::kTextBackupCompleteCaption)});
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    });
    ASSERT_TRUE(run.windowShown);
}

}  // namespace
}  // namespace kelvo::sessions
