/*
 * Turns whole user tasks into chains of presses, clicks and typing on the main window. A task
 * opens its page first, sets the controls it needs and presses its action button last; page, check
 * boxes and operator are read back after the click. The first failure ends the chain and hands its
 * reason out through Fail. OnceTheBackupRuns works beside these chains, from a timer that fires
 * while a press is still waiting for the dialog it opened.
 */
#include "SessionSteps.h"

#include <BackupPage.h>
#include <CMainDialog.h>
#include <CProgressDialog.h>
#include <MainDialogLayout.h>
#include <NetworkPage.h>
#include <RestorePage.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CTreeItemStore.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidgetItemIterator>

#include "EmulatedHandheld.h"
#include "UserActions.h"

namespace kelvo::sessions {

namespace {

// Returns false so that a caller can fail in one statement; `why` may be null.
bool Fail(QString* why, const QString& reason) {
    if (why != nullptr) *why = reason;
    return false;
}

// The button is pressed only when another page is current. The page is read again afterwards,
// because a press that went through may still not have changed it.
bool OpenPage(app::CMainDialog& window, int pageButton, int page, QString* why) {
    if (window.CurrentPage() != page && !PressControl(window, pageButton))
        return Fail(why, QStringLiteral("page button %1 cannot be pressed").arg(pageButton));
    if (window.CurrentPage() != page)
        return Fail(
            why, QStringLiteral("page button %1 did not open page %2").arg(pageButton).arg(page));
    return true;
}

bool SetCheck(app::CMainDialog& window, int id, bool wanted, QString* why) {
    QCheckBox* box = window.CheckBox(id);
    if (box == nullptr) return Fail(why, QStringLiteral("no check box %1").arg(id));
    // A press toggles the box, so pressing one that is already right would undo it.
    if (box->isChecked() != wanted && !Press(box))
        return Fail(why, QStringLiteral("check box %1 cannot be pressed").arg(id));
    if (box->isChecked() != wanted)
        return Fail(why, QStringLiteral("check box %1 did not change").arg(id));
    return true;
}

QTreeWidgetItem* ItemWithKey(skin::CCheckTreeCtrl& tree, const QString& key) {
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        // Items without a record are passed over.
        const skin::CheckTreeItem* record = skin::CCheckTreeCtrl::RecordOf(*it);
        if (record != nullptr && record->m_strKey == key) return *it;
    }
    return nullptr;
}

}  // namespace

bool ChooseBackup(app::CMainDialog& window, const BackupChoice& choice, QString* why) {
    // The page has to open first, since controls hidden on another page cannot be pressed.
    if (!OpenPage(window, kBackupPageButton, app::PageBackup, why) ||
        !SetCheck(window, kDeviceCheck, choice.device, why) ||
        !SetCheck(window, kSimCheck, choice.sim, why))
        return false;
    if (!TypeInto(window.Edit(kNameEdit), choice.name))
        return Fail(why, QStringLiteral("the name cannot be typed"));
    return true;
}

bool BackUp(app::CMainDialog& window, const BackupChoice& choice, QString* path, QString* why) {
    if (!ChooseBackup(window, choice, why)) return false;
    // The path comes from the location edit before the press and is set even if the press then
    // fails; with the name "kept" it ends in "/kept.cvs".
    if (path != nullptr)
        *path = QDir::cleanPath(QDir(window.Edit(kLocationEdit)->text())
                                    .filePath(choice.name + QStringLiteral(".cvs")));
    if (!PressControl(window, kBackupButton))
        return Fail(why, QStringLiteral("\"Backup\" cannot be pressed"));
    return true;
}

bool Restore(app::CMainDialog& window, int row, QString* why) {
    if (!OpenPage(window, kRestorePageButton, app::PageRestore, why)) return false;
    if (!ClickRow(window.Restore().List(), row))
        return Fail(why, QStringLiteral("line %1 of the restore list cannot be selected").arg(row));
    if (!PressControl(window, kRestoreButton))
        return Fail(why, QStringLiteral("\"Restore\" cannot be pressed"));
    return true;
}

bool SetOperator(app::CMainDialog& window, const QString& key, QString* why) {
    if (!OpenPage(window, kNetworkPageButton, app::PageNetwork, why)) return false;
    skin::CCheckTreeCtrl* tree = window.Network().Tree();
    if (tree == nullptr) return Fail(why, QStringLiteral("no operator tree"));
    QTreeWidgetItem* item = ItemWithKey(*tree, key);
    if (item == nullptr) return Fail(why, QStringLiteral("no operator %1 in the tree").arg(key));
    // An operator that is already checked is not clicked again. The key is compared once more
    // below, so a click that checked another operator is reported with both keys.
    if (tree->m_strCheckedKey != key && !ClickCheckPicture(tree, item))
        return Fail(why, QStringLiteral("the check picture of %1 cannot be clicked").arg(key));
    if (tree->m_strCheckedKey != key)
        return Fail(why, QStringLiteral("clicking %1 checked %2").arg(key, tree->m_strCheckedKey));
    if (!PressControl(window, kSetButton))
        return Fail(why, QStringLiteral("\"Set\" cannot be pressed"));
    return true;
}

bool HoldBackupFile(const EmulatedHandheld& phone) {
    return phone
        .Run(QStringLiteral("fault"),
             {QStringLiteral("set"), QStringLiteral("fs.busy:\\Windows\\BackupContacts.cvs")})
        .Ok();
}

OnceTheBackupRuns::OnceTheBackupRuns(const EmulatedHandheld& phone,
                                     std::function<void(app::CProgressDialog&)> act) {
    m_watch.setInterval(5);
    // The handler keeps a reference to `phone`, so the handheld must outlive this object.
    QObject::connect(&m_watch, &QTimer::timeout, [this, &phone, act = std::move(act)] {
        // The cast gives null when no modal window is open or it is of another kind, and the
        // handheld is then not asked for its status.
        auto* progress = qobject_cast<app::CProgressDialog*>(QApplication::activeModalWidget());
        if (progress == nullptr || phone.StatusValue(QStringLiteral("BackupFlag")) != kFlagRunning)
            return;
        // Stopped before `act`, because a press inside it can run the event loop, and the timer
        // would then call `act` again.
        m_watch.stop();
        act(*progress);
    });
    m_watch.start();
}

}  // namespace kelvo::sessions
