/*
 * Holds the one message box answerer shared by the whole program and records what boxes show. A
 * scoped object swaps its answerer in and later restores the one before, so nested scopes must end
 * in reverse order. MessageBoxRecorder installs its callback through such a scope.
 */
#include "MessageBoxAnswerer.h"

#include <kelvo/base/dialog_result.h>
#include <kelvo/skin/CSkinButton.h>

#include <QLabel>
#include <utility>

#include "CSkinMessageBox.h"

namespace kelvo::app {

namespace {

MessageBoxAnswerer& Answerer() {
    static MessageBoxAnswerer answerer;
    return answerer;
}

}  // namespace

const MessageBoxAnswerer& CurrentMessageBoxAnswerer() { return Answerer(); }

ScopedMessageBoxAnswerer::ScopedMessageBoxAnswerer(MessageBoxAnswerer answerer)
    : m_previous(std::exchange(Answerer(), std::move(answerer))) {}

ScopedMessageBoxAnswerer::~ScopedMessageBoxAnswerer() { Answerer() = std::move(m_previous); }

// The box must be on screen: isVisible() is false for children of a hidden window, so picture and
// lines would come out empty.
ShownMessageBox DescribeMessageBox(app::CSkinMessageBox& box) {
    ShownMessageBox shown;
    shown.caption = box.Caption();
    if (box.WarningPicture()->isVisible()) {
        shown.picture = MessageBoxPicture::Warning;
    } else if (box.InformationPicture()->isVisible()) {
        shown.picture = MessageBoxPicture::Information;
    }
    for (int k = 0; k < 3; ++k) {
        if (box.TextLine(k)->isVisible()) {
            shown.lines.at(static_cast<std::size_t>(k)) = box.TextLine(k)->text();
        }
    }
    shown.okText = box.OkButton()->text();
    shown.cancelShown = box.CancelButton()->isVisible();
    shown.cancelText = box.CancelButton()->text();
    shown.cancelFocused = box.focusWidget() == box.CancelButton();
    shown.image = box.grab().toImage();
    return shown;
}

// m_scope is declared last, so the queue and the record exist before the callback is installed and
// outlast its removal. The callback keeps this, so the recorder must stay where it was built.
MessageBoxRecorder::MessageBoxRecorder(std::deque<int> answers)
    : m_answers(std::move(answers)), m_scope([this](app::CSkinMessageBox& box) {
          m_shown.push_back(DescribeMessageBox(box));
          if (m_answers.empty()) {
              return base::IDOK;
          }
          const int answer = m_answers.front();
          m_answers.pop_front();
          return answer;
      }) {}

}  // namespace kelvo::app
