#pragma once
// A seam through which tests answer message boxes. While an answerer is
// installed, every CSkinMessageBox is still built, laid out and shown
// modally; once its modal run has started the answerer is called with the
// live box and its answer presses the matching button (IDOK: the OK button;
// IDCANCEL: Cancel, or the close button when Cancel is not shown), unless
// the answerer ended the box itself, with keys.
// Window thread only.

#include <QImage>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <vector>

namespace kelvo::app {
class CSkinMessageBox;
}  // namespace kelvo::app

namespace kelvo::app {

using MessageBoxAnswerer = std::function<int(app::CSkinMessageBox& box)>;

// The answerer in use; empty when message boxes wait for the user.
const MessageBoxAnswerer& CurrentMessageBoxAnswerer();

// Installs an answerer for the lifetime of the object and puts the
// previous one back afterwards.
class ScopedMessageBoxAnswerer {
public:
    explicit ScopedMessageBoxAnswerer(MessageBoxAnswerer answerer);
    ~ScopedMessageBoxAnswerer();
    ScopedMessageBoxAnswerer(const ScopedMessageBoxAnswerer&) = delete;
    ScopedMessageBoxAnswerer& operator=(const ScopedMessageBoxAnswerer&) = delete;

private:
    MessageBoxAnswerer m_previous;
};

enum class MessageBoxPicture { None, Information, Warning };

// What a shown message box showed, read from its widgets.
struct ShownMessageBox {
    QString caption;
    MessageBoxPicture picture = MessageBoxPicture::None;
    std::array<QString, 3> lines;  // texts of the visible lines; empty when hidden
    QString okText;
    bool cancelShown = false;
    QString cancelText;
    bool cancelFocused = false;  // the answer the keyboard gives first
    QImage image;                // the box as it was on the screen
};

ShownMessageBox DescribeMessageBox(app::CSkinMessageBox& box);

// Answers message boxes from a queue (IDOK once it runs dry) and records
// what each one showed.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(std::deque<int> answers = {});

    const std::vector<ShownMessageBox>& Shown() const { return m_shown; }

private:
    std::deque<int> m_answers;
    std::vector<ShownMessageBox> m_shown;
    ScopedMessageBoxAnswerer m_scope;
};

}  // namespace kelvo::app
