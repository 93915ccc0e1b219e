/*
 * Runs the real program inside the test process and plays its user. The constructor installs two
 * answerers that take queued answers and record what was shown. Play starts a timer whose tick,
 * inside the program's modal loop, runs the script while Run is still under way. Queues and
 * records belong to the session, so they carry over from one Play to the next.
 */
#include "ProgramSession.h"

#include <CDesktopApp.h>
#include <CSkinMessageBox.h>
#include <gtest/gtest.h>
#include <kelvo/base/dialog_result.h>

#include <QApplication>
#include <QTimer>

#include "UserActions.h"

namespace kelvo::sessions {

ProgramSession::ProgramSession()
    : m_boxSeam([this](app::CSkinMessageBox& box) {
          m_boxes.push_back(app::DescribeMessageBox(box));
          if (m_boxAnswers.empty()) return kelvo::base::IDOK;
          const int answer = m_boxAnswers.front();
          m_boxAnswers.pop_front();
          return answer;
      }),
      m_fileSeam(
          [this](const app::FileDialogRequest& request, QFileDialog&) -> app::FileDialogResult {
              m_fileRequests.push_back(request);
              if (m_fileAnswers.empty()) return std::nullopt;
              // The front entry is copied out before it is popped; an entry without a value means
              // Cancel, as does an empty queue.
              const bool cancelled = !m_fileAnswers.front().has_value();
              const QStringList files = cancelled ? QStringList() : *m_fileAnswers.front();
              m_fileAnswers.pop_front();
              if (cancelled) return std::nullopt;
              return files;
          }) {}

ProgramSession::~ProgramSession() = default;

std::vector<app::ShownMessageBox> ProgramSession::TakeNewBoxes() {
    std::vector<app::ShownMessageBox> fresh(
        m_boxes.begin() + static_cast<std::ptrdiff_t>(m_boxesTaken), m_boxes.end());
    // With 3 boxes shown and 1 taken before, this call returns the last 2 and moves the mark to 3.
    m_boxesTaken = m_boxes.size();
    return fresh;
}

ProgramRun ProgramSession::Play(const Script& script) {
    ProgramRun run;
    // Looks for the main window until its modal run is the one under way.
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* window = qobject_cast<app::CMainDialog*>(QApplication::activeModalWidget());
        if (window == nullptr || !window->isVisible()) return;
        // Stopped before the script, whose own event loops could otherwise fire the timer and
        // start it again.
        look.stop();
        run.windowShown = true;
        script(*window);
        if (window->isVisible()) CloseWithCloseButton(*window);
        if (window->isVisible()) {
            ADD_FAILURE() << "the close button did not close the main window";
            window->reject();
        }
    });
    look.start();

    app::CDesktopApp app(QStringLiteral(KELVO_ASSISTANT_PATH));
    app.SetStartRequest(m_startRequest);
    run.exitCode = app.Run();
    run.secondCopy = app.WasSecondCopy();
    look.stop();
    return run;
}

}  // namespace kelvo::sessions
