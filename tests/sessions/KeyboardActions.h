#pragma once
// What a user who has no mouse does: keys sent to whatever has the focus,
// as the window system sends them, Tab until the focus is where it should
// be, and message boxes answered with Enter or Escape.

#include <MessageBoxAnswerer.h>

#include <QString>
#include <vector>

class QWidget;

namespace kelvo::sessions {

// One key press and release, to the control that has the focus.
bool PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Presses Tab until the focus is on the control; false when a whole round
// of the window's controls passed without reaching it.
bool TabTo(const QWidget* control);

// Answers every message box with keys: Enter on the button that has the
// focus when the box opens (OK), and records what each box showed.
class KeyboardBoxAnswers {
public:
    KeyboardBoxAnswers();

    const std::vector<app::ShownMessageBox>& Shown() const { return m_shown; }
    // Boxes that Enter did not close.
    int Missed() const { return m_nMissed; }
    // The boxes answered since the last call.
    std::vector<app::ShownMessageBox> TakeNew();

private:
    std::vector<app::ShownMessageBox> m_shown;
    std::size_t m_taken = 0;
    int m_nMissed = 0;
    app::ScopedMessageBoxAnswerer m_scope;
};

}  // namespace kelvo::sessions
