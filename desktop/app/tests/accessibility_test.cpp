// What assistive technologies are told about the windows, read through Qt's
// accessibility interfaces as the platform's bridge reads them: names and
// roles of the controls, the labels that name them, checked states, the
// message box as an alert read in the order it shows, the progress bar.

#include <kelvo/base/dialog_result.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CSkinButton.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include "AccessibleNames.h"
#include "BackupPage.h"
#include "CMainDialog.h"
#include "CProgressDialog.h"
#include "CSkinMessageBox.h"
#include "MainDialogLayout.h"
#include "NetworkPage.h"
#include "RestorePage.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

using resources::LoadText;
using testing::ShownMainWindow;

// Qt keeps the interface and owns it, so callers must not delete it. The result may be null, which
// the tests check where a missing one would otherwise crash them.
QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// The visible children of a window's interface, in the order a screen
// reader walks them.
std::vector<QAccessibleInterface*> VisibleChildren(QWidget* window) {
    // Null and invisible children are dropped, so what belongs to a hidden page does not count.
    // The order of the interface's own child list is kept, and the message box test depends on
    // that.
    std::vector<QAccessibleInterface*> children;
    QAccessibleInterface* iface = Accessible(window);
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (child != nullptr && !child->state().invisible) children.push_back(child);
    }
    return children;
}

// Gives the first visible child whose name matches exactly, or null. Null is also a wanted answer:
// the progress test uses it to show that there is no close button.
QAccessibleInterface* ChildNamed(QWidget* window, const QString& name) {
    for (QAccessibleInterface* child : VisibleChildren(window))
        if (child->text(QAccessible::Name) == name) return child;
    return nullptr;
}

// One row of the table below. For an edit, nameText is the text of its label, since an edit has no
// caption of its own to be named by.
struct NamedControl {
    int id;
    QAccessible::Role role;
    resources::TextId nameText;
    int labelId;  // the label that names it, 0 for none
};

// Every control the backup page shows, with its role and its name.
const std::vector<NamedControl> kBackupControls{
    {MainId::BackupPageButton, QAccessible::Button, resources::kTextBackupPageButton, 0},
    {MainId::RestorePageButton, QAccessible::Button, resources::kTextRestorePageButton, 0},
    {MainId::NetworkPageButton, QAccessible::Button, resources::kTextNetworkPageButton, 0},
    {MainId::DeviceCheck, QAccessible::CheckBox, resources::kTextDeviceCheck, 0},
    {MainId::SimCheck, QAccessible::CheckBox, resources::kTextSimCheck, 0},
    // Whole, though its text is broken into lines.
    {MainId::AutoBackupCheck, QAccessible::CheckBox, resources::kTextAutoBackupCheck, 0},
    {MainId::NameEdit, QAccessible::EditableText, resources::kTextNameLabel, MainId::NameLabel},
    {MainId::LocationEdit, QAccessible::EditableText, resources::kTextLocationLabel,
     MainId::LocationLabel},
    {MainId::Change, QAccessible::Button, resources::kTextChangeButton, 0},
    {MainId::Backup, QAccessible::Button, resources::kTextBackupButton, 0},
    {MainId::BackupDescription, QAccessible::StaticText, resources::kTextBackupDescription, 0},
};

TEST(MainWindowAccessibility, ControlsHaveTheirRolesNamesAndLabels) {
    ShownMainWindow window;
    for (const NamedControl& control : kBackupControls) {
        // Each check prints the control's id, because a failure inside the loop would not
        // otherwise tell which row it came from.
        QAccessibleInterface* iface = Accessible(window->Control(control.id));
        ASSERT_NE(iface, nullptr) << control.id;
        EXPECT_EQ(iface->role(), control.role) << control.id;
        EXPECT_EQ(iface->text(QAccessible::Name), LoadText(control.nameText)) << control.id;
        // Controls that carry their own text have no label to check and are done here.
        if (control.labelId == 0) continue;
        // Named by the label beside it, and the label says whom it names.
        const auto labels = iface->relations(QAccessible::Label);
        // Each relation is a pair of the interface at the other end and the kind of relation. The
        // size is asserted first because front() on an empty list is undefined.
        ASSERT_EQ(labels.size(), 1) << control.id;
        EXPECT_EQ(labels.front().first->object(), window->Control(control.labelId));
        const auto named =
            Accessible(window->Control(control.labelId))->relations(QAccessible::Labelled);
        ASSERT_EQ(named.size(), 1) << control.id;
        EXPECT_EQ(named.front().first->object(), window->Control(control.id));
    }
    // A new window starts with the device box ticked and the SIM box clear; nothing above has
    // clicked either.
    EXPECT_TRUE(Accessible(window->Control(MainId::DeviceCheck))->state().checked);
    EXPECT_FALSE(Accessible(window->Control(MainId::SimCheck))->state().checked);

    // The list is looked at on its own page. Its link to the caption is read from the caption's
    // side alone, unlike the edits above, which are checked from both ends.
    window->SwitchPage(PageRestore);
    QAccessibleInterface* list = Accessible(window->Restore().List());
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), LoadText(resources::kTextRestoreCaption));
    const auto listNamed =
        Accessible(window->Control(MainId::RestoreCaption))->relations(QAccessible::Labelled);
    ASSERT_EQ(listNamed.size(), 1);
    EXPECT_EQ(listNamed.front().first->object(), window->Restore().List());

    window->SwitchPage(PageNetwork);
    QAccessibleInterface* tree = Accessible(window->Network().Tree());
    EXPECT_EQ(tree->role(), QAccessible::Tree);
    EXPECT_EQ(tree->text(QAccessible::Name), LoadText(resources::kTextOperatorCaption));
    // Its one column's header is named as the caption, not "1".
    EXPECT_EQ(window->Network().Tree()->headerItem()->text(0),
              LoadText(resources::kTextOperatorCaption));
    const auto treeNamed =
        Accessible(window->Control(MainId::OperatorCaption))->relations(QAccessible::Labelled);
    ASSERT_EQ(treeNamed.size(), 1);
    EXPECT_EQ(treeNamed.front().first->object(), window->Network().Tree());
}

// Tries each page against each page button, nine states in all: on the restore page, for instance,
// that button must be checked and the other two clear.
TEST(MainWindowAccessibility, TheCurrentPageButtonIsTheCheckedOne) {
    ShownMainWindow window;
    for (const int page : {PageRestore, PageNetwork, PageBackup}) {
        window->SwitchPage(page);
        // Counts on the page numbers running from PageBackup to PageNetwork without a gap, and on
        // kPageButtons standing in the same order.
        for (int other = PageBackup; other <= PageNetwork; ++other) {
            const QAccessible::State state =
                Accessible(window->Control(kPageButtons.at(static_cast<std::size_t>(other))))
                    ->state();
            EXPECT_TRUE(state.checkable) << other;
            EXPECT_EQ(state.checked, other == page) << "page " << page << ", button " << other;
        }
    }
    // A click switches the page but toggles nothing by itself.
    window.Click(MainId::RestorePageButton);
    // The second click lands on the page already shown. A plain checkable button would be switched
    // off by it, leaving no page button checked.
    window.Click(MainId::RestorePageButton);
    EXPECT_TRUE(Accessible(window->Control(MainId::RestorePageButton))->state().checked);
}

// A country row only groups its operators and must not be offered as checkable; an operator row
// must be, and its reported state must follow ToggleCheck both ways.
TEST(MainWindowAccessibility, OperatorsAreCheckableItemsThatReportTheirCheck) {
    ShownMainWindow window;
    window->SwitchPage(PageNetwork);
    skin::CCheckTreeCtrl* tree = window->Network().Tree();
    QTreeWidgetItem* first = nullptr;
    QTreeWidgetItem* country = tree->topLevelItem(0);
    ASSERT_NE(country, nullptr);
    first = country->child(0);
    ASSERT_NE(first, nullptr);

    // The tree's cells, found by their names.
    QAccessibleInterface* treeIface = Accessible(tree);
    // Gives the first cell with that name, or null. It is asked again after each toggle, so the
    // state comes from a fresh look-up and not from an interface fetched earlier.
    const auto cellNamed = [treeIface](const QString& name) -> QAccessibleInterface* {
        for (int i = 0; i < treeIface->childCount(); ++i) {
            QAccessibleInterface* cell = treeIface->child(i);
            if (cell != nullptr && cell->text(QAccessible::Name) == name) return cell;
        }
        return nullptr;
    };
    QAccessibleInterface* countryCell = cellNamed(country->text(0));
    QAccessibleInterface* operatorCell = cellNamed(first->text(0));
    ASSERT_NE(countryCell, nullptr);
    ASSERT_NE(operatorCell, nullptr);
    EXPECT_FALSE(countryCell->state().checkable);
    EXPECT_TRUE(operatorCell->state().checkable);
    EXPECT_FALSE(operatorCell->state().checked);

    // Toggled twice, the operator goes from clear to checked and back to clear. ASSERT stops the
    // test when a toggle is turned down, as the state read next would mean nothing.
    ASSERT_TRUE(tree->ToggleCheck(first));
    EXPECT_TRUE(cellNamed(first->text(0))->state().checked);
    ASSERT_TRUE(tree->ToggleCheck(first));
    EXPECT_FALSE(cellNamed(first->text(0))->state().checked);
}

// Being selected and having the focus are separate states. The line stays selected throughout, but
// may report the focus only once the list itself has it; otherwise two objects would claim the
// focus at the same time.
TEST(MainWindowAccessibility, TheChosenLineClaimsTheFocusOnlyWhileTheListHasTheKeyboard) {
    ShownMainWindow window;
    window->SwitchPage(PageRestore);
    QListWidget* list = window->Restore().List();
    // Put straight into the widget, without a backup file or a catalogue entry behind it. It is
    // the last line, so its row is count() - 1 whatever the list held before.
    list->addItem(QStringLiteral("Contacts_20270104"));
    list->setCurrentRow(list->count() - 1);
    QWidget* pageButton = window->Control(MainId::RestorePageButton);
    // The focus is put elsewhere first and then asserted; without that, the "not focused" checks
    // below could not be told from a window that never got the focus.
    pageButton->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(pageButton->hasFocus());

    QAccessibleInterface* listIface = Accessible(list);
    // With as many children as lines, a child's index is the same as its row, which the next
    // look-up relies on.
    ASSERT_EQ(listIface->childCount(), list->count());
    QAccessibleInterface* line = listIface->child(list->count() - 1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->role(), QAccessible::ListItem);
    EXPECT_EQ(line->text(QAccessible::Name), QStringLiteral("Contacts_20270104"));
    EXPECT_TRUE(line->state().selected);
    EXPECT_FALSE(line->state().focused);
    EXPECT_EQ(listIface->focusChild(), nullptr);

    list->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(list->hasFocus());
    EXPECT_TRUE(line->state().focused);
    // Compares the interface itself, not only its name, so another line with the same text would
    // not pass.
    EXPECT_EQ(listIface->focusChild(), line);
    EXPECT_FALSE(Accessible(pageButton)->state().focused);
}

// Finds the caption buttons through the window's own interface by name, then presses the close
// button as an assistive tool would, with no mouse or key event.
TEST(MainWindowAccessibility, CaptionButtonsAreNamedButtonsThatCanBePressed) {
    CMainDialog window(testing::RemoteHandheld());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* close = ChildNamed(&window, LoadText(resources::kTextCloseButton));
    QAccessibleInterface* minimise = ChildNamed(&window, LoadText(resources::kTextMinimiseButton));
    ASSERT_NE(close, nullptr);
    ASSERT_NE(minimise, nullptr);
    EXPECT_EQ(close->role(), QAccessible::Button);
    EXPECT_EQ(minimise->role(), QAccessible::Button);
    // Where the frame draws them, and out of the keyboard's way.
    const skin::FrameGeometry frame = window.Geometry();
    // Accessible rectangles are in screen coordinates and the frame's geometry is in window
    // coordinates, so the corner is mapped before the two are compared.
    EXPECT_EQ(close->rect().topLeft(),
              window.mapToGlobal(QPoint(frame.close.left, frame.close.top)));
    EXPECT_FALSE(close->state().focusable);

    QAccessibleActionInterface* press = close->actionInterface();
    ASSERT_NE(press, nullptr);
    ASSERT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
    press->doAction(QAccessibleActionInterface::pressAction());
    // The press may take effect only after events have run, so the test waits for the window to
    // hide before it reads the result.
    EXPECT_TRUE(testing::WaitUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(window.result(), base::IDCANCEL);
}

// A box is an alert named by its caption, read picture first, then its
// lines from the top, then its buttons.
TEST(MessageBoxAccessibility, AnAlertReadInTheOrderItShows) {
    // Both kinds of box must read alike but for the first entry, the name of the picture.
    for (const bool warning : {true, false}) {
        CSkinMessageBox box;
        box.SetMessage(LoadText(resources::kTextRestoreConfirmCaption), warning,
                       LoadText(resources::kTextRestoreDescription),
                       LoadText(resources::kTextRestoreCannotCancel),
                       LoadText(resources::kTextRestoreConfirmCaption),
                       LoadText(resources::kTextRestoreButton), true);
        // Filled in while the box is up and compared after it has closed, so a failed check cannot
        // leave the modal loop waiting for an answer.
        std::vector<QString> read;
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        // DoModal blocks, so the reading has to be queued beforehand; the timer fires once the
        // box's event loop runs. PressAnswer at its end is what lets DoModal return.
        QTimer::singleShot(0, &box, [&] {
            QAccessibleInterface* iface = Accessible(&box);
            role = iface->role();
            name = iface->text(QAccessible::Name);
            for (QAccessibleInterface* child : VisibleChildren(&box)) {
                // Children with other roles are left out, so the list below holds only pictures,
                // texts and buttons.
                if (child->role() == QAccessible::Graphic ||
                    child->role() == QAccessible::StaticText ||
                    child->role() == QAccessible::Button)
                    read.push_back(child->text(QAccessible::Name));
            }
            box.PressAnswer(base::IDCANCEL);
        });
        box.DoModal();
        EXPECT_EQ(role, QAccessible::AlertMessage);
        EXPECT_EQ(name, LoadText(resources::kTextRestoreConfirmCaption));
        // Seven entries: the picture, three lines, three buttons. The restore caption text serves
        // both as the box's name and as its third line, so it is expected here as well.
        const std::vector<QString> expected{
            LoadText(warning ? resources::kTextWarningPicture : resources::kTextInformationPicture),
            LoadText(resources::kTextRestoreDescription),
            LoadText(resources::kTextRestoreCannotCancel),
            LoadText(resources::kTextRestoreConfirmCaption),
            LoadText(resources::kTextRestoreButton),
            LoadText(resources::kTextCancel),
            LoadText(resources::kTextCloseButton)};
        EXPECT_EQ(read, expected) << (warning ? "warning" : "information");
    }
}

TEST(ProgressAccessibility, TheBarIsNamedAfterTheJob) {
    // The job has no end of its own and looks for a cancel about every 5 ms, so it cannot finish
    // while the interfaces are being read.
    const link::JobFunction job = [](link::JobProgress& progress) {
        while (!progress.IsCancelled()) QThread::msleep(5);
    };
    for (const resources::TextId title :
         {resources::kTextBackupProgressTitle, resources::kTextRestoreProgressTitle}) {
        // Each title gets a dialog of its own, with the job mode that belongs to it, so no name
        // can be left over from the first round.
        CProgressDialog dialog;
        dialog.Setup(LoadText(title),
                     title == resources::kTextBackupProgressTitle ? link::JobMode::Backup
                                                                  : link::JobMode::Restore,
                     QStringLiteral("a.cvs"), QStringLiteral("/tmp/a.cvs"), true, true);
        dialog.SetJob(job);
        dialog.show();
        QAccessibleInterface* bar = Accessible(dialog.Bar());
        EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
        EXPECT_EQ(bar->text(QAccessible::Name), LoadText(title));
        // The progress dialog has no close button to offer.
        EXPECT_EQ(ChildNamed(&dialog, LoadText(resources::kTextCloseButton)), nullptr);
        // Its pictures say what they show.
        EXPECT_EQ(Accessible(dialog.FolderPicture())->text(QAccessible::Name),
                  LoadText(resources::kTextFolderPicture));
        EXPECT_EQ(Accessible(dialog.DrivePicture())->text(QAccessible::Name),
                  LoadText(resources::kTextHandheldPicture));
        // Each picture of the animation is checked, not just the one on view, and the frame's
        // number is printed on failure.
        for (int frame = 0; frame < kAnimationFrameCount; ++frame)
            EXPECT_EQ(Accessible(dialog.Frame(frame))->text(QAccessible::Name),
                      LoadText(resources::kTextMovingPicture))
                << frame;
        // The job would not finish by itself, so the dialog is ended by hand before it goes out of
        // scope.
        dialog.reject();
    }
}

}  // namespace
}  // namespace kelvo::app

// The tests start through the shared runner, whose result becomes the exit status.
int main(int argc, char** argv) { return kelvo::app::testing::RunMainWindowTests(argc, argv); }
