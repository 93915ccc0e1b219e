/*
 * Each action sends QTest mouse or key events to a real widget, so the program's own handlers run
 * as they would for a person. Apart from CloseWithCloseButton, an action first checks that its
 * target can be used, and returns false without sending an event if not. The functions that take
 * an id get the widget from the main dialog and pass it to CanPress or Press, where null and
 * widgets that are not buttons count as unusable.
 */
#include "UserActions.h"

#include <CMainDialog.h>
#include <kelvo/skin/CBDialog.h>
#include <kelvo/skin/CCheckTreeCtrl.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace kelvo::sessions {

namespace {

// The middle of a wide check box can lie on empty space beside the label, where a click toggles
// nothing, so the style is asked where it draws the indicator.
QPoint CheckBoxSpot(const QCheckBox& box) {
    QStyleOptionButton option;
    option.initFrom(&box);
    return box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box).center();
}

}  // namespace

bool CanPress(const QAbstractButton* button) {
    return button != nullptr && button->isVisible() && button->isEnabled() &&
           button->window()->isEnabled();
}

bool Press(QAbstractButton* button) {
    if (!CanPress(button)) return false;
    const auto* box = qobject_cast<const QCheckBox*>(button);
    const QPoint spot = box != nullptr ? CheckBoxSpot(*box) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, spot);
    return true;
}

bool CanPressControl(app::CMainDialog& window, int id) {
    return CanPress(qobject_cast<QAbstractButton*>(window.Control(id)));
}

bool PressControl(app::CMainDialog& window, int id) {
    return Press(qobject_cast<QAbstractButton*>(window.Control(id)));
}

bool TypeInto(QLineEdit* edit, const QString& text) {
    if (edit == nullptr || !edit->isVisible() || !edit->isEnabled() || edit->isReadOnly())
        return false;
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    // A validator or length limit can swallow keys, so only comparing the text shows that all of
    // it arrived.
    return edit->text() == text;
}

bool ClickRow(QListWidget* list, int row) {
    if (list == nullptr || !list->isVisible() || row < 0 || row >= list->count()) return false;
    QListWidgetItem* item = list->item(row);
    // A row outside the view has no clickable spot in the viewport until it is scrolled in.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(item).center());
    return item->isSelected();
}

bool ClickCheckPicture(skin::CCheckTreeCtrl* tree, QTreeWidgetItem* item) {
    if (tree == nullptr || item == nullptr || !tree->isVisible()) return false;
    tree->scrollToItem(item);
    const QRect picture = tree->ItemIconRect(item);
    if (picture.isEmpty()) return false;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, picture.center());
    return true;
}

void CloseWithCloseButton(skin::CBDialog& window) {
    const skin::SkinRect close = window.Geometry().close;
    const QPoint spot((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, spot);
}

}  // namespace kelvo::sessions
