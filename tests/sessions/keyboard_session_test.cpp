// A whole session without a mouse: a backup, a restore of it and an
// operator's network settings, done with Tab, Space, Enter, the arrow keys
// and typing alone; every message box is answered with Enter.

#include <gtest/gtest.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CTreeItemStore.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "EmulatedHandheld.h"
#include "KeyboardActions.h"
#include "ProgramSession.h"
#include "ProgramTexts.h"
#include "SessionHome.h"
#include "UserActions.h"

namespace kelvo::sessions {
namespace {

// When a box or a job's window has closed, the window system gives the
// main window its activation back, with the focus where it was.
void BackToWindow(app::CMainDialog& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
}

// Tab to a page button and press Space on it.
void OpenPageByKeys(app::CMainDialog& window, int pageButton) {
    BackToWindow(window);
    ASSERT_TRUE(TabTo(window.Control(pageButton))) << "page button " << pageButton;
    ASSERT_TRUE(PressKey(Qt::Key_Space));
    ASSERT_EQ(window.CurrentPage(), pageButton - kBackupPageButton);
}

TEST(KeyboardSession, BackupRestoreAndNetworkSettingsWithKeysOnly) {
    EmulatedHandheld phone(Home().Scratch() + QStringLiteral("/phone"), {QStringLiteral("--demo")});
    ASSERT_TRUE(phone.IsMade()) << phone.NewOutput().toStdString();
    const std::optional<QJsonArray> contacts = phone.Contacts();
    const std::optional<QStringList> networkBefore = phone.NetworkSettings();
    ASSERT_TRUE(contacts && networkBefore);
    ASSERT_TRUE(phone.Cradle());

    ProgramSession session;
    int missed = -1;
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        KeyboardBoxAnswers boxes;
        BackToWindow(window);

        // Backup: a name of our own, then "Backup" with Enter.
        ASSERT_TRUE(TabTo(window.Edit(kNameEdit)));
        ASSERT_TRUE(PressKey(Qt::Key_A, Qt::ControlModifier));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("by-keys"));
        ASSERT_EQ(window.Edit(kNameEdit)->text(), QStringLiteral("by-keys"));
        ASSERT_TRUE(TabTo(window.Control(kBackupButton)));
        ASSERT_TRUE(PressKey(Qt::Key_Return));
        ASSERT_EQ(Captions(boxes.TakeNew()),
                  QStringList{Text(resources::kTextBackupCompleteCaption)});

        ASSERT_TRUE(phone.Run(QStringLiteral("contacts"), {QStringLiteral("clear")}).Ok());

        // Restore: the new backup is the list's first line; choose it with
        // the arrows and confirm with Enter.
        OpenPageByKeys(window, kRestorePageButton);
        QListWidget* list = window.Restore().List();
        ASSERT_TRUE(TabTo(list));
        ASSERT_TRUE(PressKey(Qt::Key_End));
        ASSERT_TRUE(PressKey(Qt::Key_Home));
        ASSERT_EQ(list->currentRow(), 0);
        ASSERT_TRUE(TabTo(window.Control(kRestoreButton)));
        ASSERT_TRUE(PressKey(Qt::Key_Return));
        ASSERT_EQ(Captions(boxes.TakeNew()),
                  (QStringList{Text(resources::kTextRestoreConfirmCaption),
                               Text(resources::kTextRestoreCompleteCaption)}));

        // Network settings: down to the first operator, Space ticks it, "Set".
        OpenPageByKeys(window, kNetworkPageButton);
        skin::CCheckTreeCtrl* tree = window.Network().Tree();
        ASSERT_TRUE(TabTo(tree));
        ASSERT_TRUE(PressKey(Qt::Key_Home));
        ASSERT_TRUE(PressKey(Qt::Key_Down));
        ASSERT_TRUE(PressKey(Qt::Key_Space));
        ASSERT_FALSE(tree->m_strCheckedKey.isEmpty());
        ASSERT_TRUE(TabTo(window.Control(kSetButton)));
        ASSERT_TRUE(PressKey(Qt::Key_Return));
        const std::vector<app::ShownMessageBox> setBoxes = boxes.TakeNew();
        ASSERT_FALSE(setBoxes.empty());
        EXPECT_EQ(setBoxes.back().caption, Text(resources::kTextSetCompleteCaption));
        missed = boxes.Missed();

        // Escape ends the program.
        BackToWindow(window);
        ASSERT_TRUE(PressKey(Qt::Key_Escape));
        EXPECT_FALSE(window.isVisible());
    });
    ASSERT_TRUE(run.windowShown);
    EXPECT_EQ(missed, 0) << "a message box did not answer to Enter";
    // Every contact came back (their texts as a backup keeps them).
    const std::optional<QJsonArray> restored = phone.Contacts();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->size(), contacts->size());
    const std::optional<QStringList> networkAfter = phone.NetworkSettings();
    ASSERT_TRUE(networkAfter);
    EXPECT_NE(*networkAfter, *networkBefore) << "the operator's settings did not arrive";
}

}  // namespace
}  // namespace kelvo::sessions
