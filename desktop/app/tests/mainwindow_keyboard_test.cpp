// The main window without a mouse: Tab and Shift+Tab walk each page's
// controls in reading order, every control that takes the focus shows a
// mark that can be seen, and Space on a page button switches the page.

#include <kelvo/skin/Contrast.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <vector>

#include "CMainDialog.h"
#include "MainDialogLayout.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

using testing::ShownMainWindow;
using testing::WaitUntil;

int FocusedId(CMainDialog& window) {
    QWidget* focused = QApplication::focusWidget();
    for (const int id : kFocusOrder) {
        if (window.Control(id) == focused) return id;
    }
    return 0;
}

QImage GrabWindow(CMainDialog& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of the control's rectangle that changed and stand out at least
// 3:1 against what was there before.
int SeenChanges(const QImage& before, const QImage& after, const QRect& area) {
    int seen = 0;
    const QRect clipped = area.intersected(before.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb was = before.pixel(x, y);
            const QRgb now = after.pixel(x, y);
            if (was != now && skin::ContrastRatio(was, now) >= skin::kFocusMarkMinContrast) ++seen;
        }
    }
    return seen;
}

struct PageWalk {
    const char* name;
    int pageButton;
    std::vector<int> order;  // from the first page button on
};

class KeyboardWalk : public ::testing::TestWithParam<PageWalk> {};

TEST_P(KeyboardWalk, TabVisitsEveryControlInOrderAndMarksIt) {
    const PageWalk& walk = GetParam();
    testing::ClearCatalogueProfile();
    ShownMainWindow window;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*window));

    // Reach the page with the keyboard alone: Tab to its button, Space.
    window->Control(MainId::BackupPageButton)->setFocus(Qt::TabFocusReason);
    while (FocusedId(*window) != walk.pageButton) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(FocusedId(*window), MainId::BackupPageButton) << "page button not reached";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(window->CurrentPage(), walk.pageButton - MainId::BackupPageButton);

    window->Control(walk.order.back())->setFocus(Qt::TabFocusReason);
    std::vector<int> forward;
    for (std::size_t step = 0; step < walk.order.size(); ++step) {
        const QImage before = GrabWindow(*window);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const int id = FocusedId(*window);
        forward.push_back(id);
        if (id == 0) break;
        const QImage after = GrabWindow(*window);
        testing::SaveGrab(after, QStringLiteral("focus-%1").arg(id), testing::kMainGrabFolder);
        // The mark may lie just outside the control (round the list and the tree).
        const QRect area = window->Control(id)->geometry().adjusted(-3, -3, 3, 3);
        EXPECT_GT(SeenChanges(before, after, area), 10)
            << "no focus mark to be seen on control " << id;
    }
    EXPECT_EQ(forward, walk.order);

    std::vector<int> backward;
    for (std::size_t step = 0; step < walk.order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        backward.push_back(FocusedId(*window));
    }
    std::vector<int> reversed(walk.order.rbegin() + 1, walk.order.rend());
    reversed.push_back(walk.order.back());
    EXPECT_EQ(backward, reversed);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, KeyboardWalk,
    ::testing::Values(PageWalk{"Backup",
                               MainId::BackupPageButton,
                               {MainId::BackupPageButton, MainId::RestorePageButton,
                                MainId::NetworkPageButton, MainId::DeviceCheck, MainId::SimCheck,
                                MainId::NameEdit, MainId::LocationEdit, MainId::Change,
                                MainId::AutoBackupCheck, MainId::Backup}},
                      // With no backups known, "Restore" is disabled and takes no focus.
                      PageWalk{"Restore",
                               MainId::RestorePageButton,
                               {MainId::BackupPageButton, MainId::RestorePageButton,
                                MainId::NetworkPageButton, MainId::RestoreList, MainId::Add}},
                      // "Set" waits for a ticked operator.
                      PageWalk{"Network",
                               MainId::NetworkPageButton,
                               {MainId::BackupPageButton, MainId::RestorePageButton,
                                MainId::NetworkPageButton, MainId::OperatorTree}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kelvo::app

int main(int argc, char** argv) { return kelvo::app::testing::RunMainWindowTests(argc, argv); }
