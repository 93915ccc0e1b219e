#pragma once
// What a user does to the windows, done with the mouse and keyboard
// through QTest on the real widgets. Each action reports whether it could
// be done at all: a hidden or disabled control cannot be pressed.

#include <QString>

namespace kelvo::skin {
class CBDialog;
}  // namespace kelvo::skin
namespace kelvo::skin {
class CCheckTreeCtrl;
}  // namespace kelvo::skin
namespace kelvo::app {
class CMainDialog;
}  // namespace kelvo::app
class QAbstractButton;
class QLineEdit;
class QListWidget;
class QTreeWidgetItem;

namespace kelvo::sessions {

// Control ids of the main window (dialog 102).
enum MainControl : int {
    kBackupPageButton = 1000,
    kRestorePageButton = 1001,
    kNetworkPageButton = 1002,
    kDeviceCheck = 1010,
    kSimCheck = 1011,
    kNameEdit = 1016,
    kLocationEdit = 1017,
    kChangeButton = 1018,
    kBackupButton = 1019,
    kRestoreButton = 1022,
    kSetButton = 1023,
    kAddButton = 1024,
};

// True when a user could press it now: shown, enabled, in an enabled window.
bool CanPress(const QAbstractButton* button);
// A left click in the middle of the button (of a check box: on its box).
// Returns after whatever the click opened has closed again.
bool Press(QAbstractButton* button);
bool CanPressControl(app::CMainDialog& window, int id);
bool PressControl(app::CMainDialog& window, int id);
// Replaces the edit's text by typing.
bool TypeInto(QLineEdit* edit, const QString& text);
// A click on a line of the list.
bool ClickRow(QListWidget* list, int row);
// A click on the check picture of a tree item.
bool ClickCheckPicture(skin::CCheckTreeCtrl* tree, QTreeWidgetItem* item);
// A click on the window's caption close button.
void CloseWithCloseButton(skin::CBDialog& window);

}  // namespace kelvo::sessions
