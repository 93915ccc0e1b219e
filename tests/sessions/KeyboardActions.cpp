#include "KeyboardActions.h"

#include <CSkinMessageBox.h>
#include <kelvo/base/dialog_result.h>
#include <kelvo/skin/CSkinButton.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace kelvo::sessions {

namespace {

// More than any window of the program has controls.
constexpr int kMostTabs = 40;

}  // namespace

bool PressKey(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) return false;
    // Delivered from the event loop, as the window system delivers keys: what
    // the key opens runs there, not inside this call's own event delivery.
    QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
    QCoreApplication::sendPostedEvents();
    return true;
}

bool TabTo(const QWidget* control) {
    for (int tab = 0; tab < kMostTabs; ++tab) {
        if (QApplication::focusWidget() == control) return true;
        if (!PressKey(Qt::Key_Tab)) return false;
    }
    return QApplication::focusWidget() == control;
}

KeyboardBoxAnswers::KeyboardBoxAnswers()
    : m_scope([this](app::CSkinMessageBox& box) {
          m_shown.push_back(app::DescribeMessageBox(box));
          // The window system activates a box that opens; then Enter goes to
          // what has the focus in it.
          box.activateWindow();
          const bool focusInBox = QTest::qWaitFor([&box] {
              const QWidget* focused = QApplication::focusWidget();
              return focused != nullptr && focused->window() == &box;
          });
          if (focusInBox) PressKey(Qt::Key_Return);
          // A box still open was not answered by its keys: counted, and
          // OK'd the mouse's way so that the session can go on.
          if (box.isVisible()) ++m_nMissed;
          return kelvo::base::IDOK;
      }) {}

std::vector<app::ShownMessageBox> KeyboardBoxAnswers::TakeNew() {
    std::vector<app::ShownMessageBox> fresh(m_shown.begin() + static_cast<std::ptrdiff_t>(m_taken),
                                            m_shown.end());
    m_taken = m_shown.size();
    return fresh;
}

}  // namespace kelvo::sessions
