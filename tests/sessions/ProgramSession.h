#pragma once
// The desktop program started as the user starts it (its application
// object, language module, single-copy lock and real main window), with a
// script that plays the user once the main window's modal run is under
// way. Every message box and file dialog of the run is answered through the
// program's own seams while it is still built and shown; what each box
// showed is recorded. When the script returns, the window is closed with
// its close button, unless the script closed it already.
//
//   ProgramSession session;
//   session.AnswerBoxes({IDOK});
//   const ProgramRun run = session.Play([&](CMainDialog& window) { ... });

#include <BackupPage.h>
#include <CMainDialog.h>
#include <MainDialogFileDialogs.h>
#include <MessageBoxAnswerer.h>
#include <NetworkPage.h>
#include <RestorePage.h>
#include <StartLine.h>

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace kelvo::sessions {

struct ProgramRun {
    bool windowShown = false;  // the script ran on the main window
    bool secondCopy = false;   // the program found another copy and ended
    int exitCode = -1;
};

class ProgramSession {
public:
    using Script = std::function<void(app::CMainDialog& window)>;

    ProgramSession();
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // Answers for the coming message boxes, in order (IDOK once they run out).
    void AnswerBoxes(std::deque<int> answers) { m_boxAnswers = std::move(answers); }
    // Answers for the coming file dialogs, in order: the files chosen, or
    // nullopt for Cancel (Cancel once they run out).
    void AnswerFileDialogs(std::deque<app::FileDialogResult> answers) {
        m_fileAnswers = std::move(answers);
    }

    // What the program is started with, as from its command line.
    void StartWith(app::StartRequest request) { m_startRequest = std::move(request); }

    // Starts the program and plays the script on its main window.
    ProgramRun Play(const Script& script);

    // Every message box shown so far, in order, and the file dialogs asked for.
    const std::vector<app::ShownMessageBox>& Boxes() const { return m_boxes; }
    const std::vector<app::FileDialogRequest>& FileDialogs() const { return m_fileRequests; }
    // The boxes shown since the last call.
    std::vector<app::ShownMessageBox> TakeNewBoxes();

private:
    app::StartRequest m_startRequest;
    std::deque<int> m_boxAnswers;
    std::deque<app::FileDialogResult> m_fileAnswers;
    std::vector<app::ShownMessageBox> m_boxes;
    std::vector<app::FileDialogRequest> m_fileRequests;
    std::size_t m_boxesTaken = 0;
    app::ScopedMessageBoxAnswerer m_boxSeam;
    app::ScopedFileDialogAnswerer m_fileSeam;
};

}  // namespace kelvo::sessions
