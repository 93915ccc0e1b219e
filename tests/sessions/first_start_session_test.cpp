// The very first start: nothing in the catalogue, no handheld cradled. The
// user looks at every page, tries each action and leaves again; nothing of
// that leaves a backup or a catalogue entry behind.

#include <MainDialogLayout.h>
#include <gtest/gtest.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CTreeItemStore.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTreeWidgetItemIterator>

#include "ProgramSession.h"
#include "ProgramTexts.h"
#include "SessionHome.h"
#include "UserActions.h"

namespace kelvo::sessions {
namespace {

QTreeWidgetItem* FirstCheckable(kelvo::skin::CCheckTreeCtrl* tree) {
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        const kelvo::skin::CheckTreeItem* record = kelvo::skin::CCheckTreeCtrl::RecordOf(*it);
        if (record != nullptr && !record->m_strKey.isEmpty()) return *it;
    }
    return nullptr;
}

TEST(FirstStart, EveryPageStartsEmptyAndNothingIsLeftBehind) {
    ProgramSession session;
    QString dataFolder;
    const ProgramRun run = session.Play([&](app::CMainDialog& window) {
        // The backup page comes first, aimed at the program's data folder.
        EXPECT_EQ(window.CurrentPage(), app::PageBackup);
        dataFolder = window.AppFolder();
        EXPECT_TRUE(QFileInfo(dataFolder).isDir()) << dataFolder.toStdString();
        EXPECT_TRUE(QDir::cleanPath(dataFolder).startsWith(Home().DataFolder()))
            << dataFolder.toStdString();
        EXPECT_EQ(window.Edit(kLocationEdit)->text(), dataFolder);
        EXPECT_FALSE(window.Edit(kNameEdit)->text().isEmpty());

        // Backing up with no handheld says so, and nothing else.
        ASSERT_TRUE(PressControl(window, kBackupButton));
        EXPECT_EQ(Captions(session.TakeNewBoxes()),
                  QStringList{Text(resources::kTextNoDeviceCaption)});

        // The restore page: an empty catalogue, nothing to restore.
        ASSERT_TRUE(PressControl(window, kRestorePageButton));
        EXPECT_EQ(window.CurrentPage(), app::PageRestore);
        ASSERT_NE(window.Restore().List(), nullptr);
        EXPECT_TRUE(window.Restore().List()->isVisible());
        EXPECT_EQ(window.Restore().List()->count(), 0);
        EXPECT_FALSE(CanPressControl(window, kRestoreButton));
        // "Add..." opens in the data folder; cancelling adds nothing.
        ASSERT_TRUE(PressControl(window, kAddButton));
        ASSERT_EQ(session.FileDialogs().size(), 1u);
        EXPECT_EQ(session.FileDialogs().front().initialFolder, dataFolder);
        EXPECT_EQ(window.Restore().List()->count(), 0);
        EXPECT_TRUE(window.Restore().Catalogue().empty());

        // The network page: operators to choose from, "Set" only once one is.
        ASSERT_TRUE(PressControl(window, kNetworkPageButton));
        EXPECT_EQ(window.CurrentPage(), app::PageNetwork);
        kelvo::skin::CCheckTreeCtrl* tree = window.Network().Tree();
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(tree->isVisible());
        EXPECT_FALSE(CanPressControl(window, kSetButton));
        ASSERT_TRUE(ClickCheckPicture(tree, FirstCheckable(tree)));
        EXPECT_FALSE(tree->m_strCheckedKey.isEmpty());
        EXPECT_TRUE(CanPressControl(window, kSetButton));
        // Setting with no handheld says so.
        ASSERT_TRUE(PressControl(window, kSetButton));
        EXPECT_EQ(Captions(session.TakeNewBoxes()),
                  QStringList{Text(resources::kTextNoDeviceCaption)});

        // Back to the first page.
        ASSERT_TRUE(PressControl(window, kBackupPageButton));
        EXPECT_EQ(window.CurrentPage(), app::PageBackup);
        EXPECT_TRUE(window.Edit(kNameEdit)->isVisible());
        EXPECT_FALSE(window.Restore().List()->isVisible());
    });
    ASSERT_TRUE(run.windowShown);
    EXPECT_FALSE(run.secondCopy);
    EXPECT_EQ(run.exitCode, 0);

    // No backup file, and an empty catalogue in the profile.
    EXPECT_TRUE(QDir(dataFolder).entryList(QDir::Files).isEmpty());
    QSettings profile;
    EXPECT_LE(profile.value(QStringLiteral("RestoreFiles/Count"), 0).toInt(), 0);
}

}  // namespace
}  // namespace kelvo::sessions
