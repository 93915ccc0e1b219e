#pragma once
// What a page of the main window asks of the window around it: its
// controls, the profile, the message boxes and running a job in the
// progress dialog. CMainDialog is the one host; a page keeps its own state.

#include <kelvo/base/agent_exchange.h>
#include <kelvo/link/job_outcome.h>
#include <kelvo/link/job_progress.h>
#include <kelvo/resources/TextIds.h>

#include <QString>

class QSettings;
class QWidget;

namespace kelvo::app {

class PageHost {
public:
    virtual ~PageHost() = default;

    // The control with that id of dialog 102, or null.
    virtual QWidget* Control(int id) const = 0;
    // The window: parent of file dialogs, and where the skin is painted.
    virtual QWidget& Window() = 0;
    virtual void SwitchPage(int page) = 0;
    // The settings file, as it is on disk now (another program, `kelvo`,
    // may have written it since).
    virtual QSettings& Profile() = 0;

    // A message box, texts by string id; IDOK or IDCANCEL.
    virtual int ShowMessage(resources::TextId caption, bool warning, const QString& line1,
                            const QString& line2, const QString& line3, resources::TextId okText,
                            bool showCancel) = 0;
    // A question whose harmless answer (`noText`) has the focus, so that
    // Enter keeps everything as it is; true for `yesText`.
    virtual bool AskSafely(resources::TextId caption, const QString& line1, const QString& line2,
                           resources::TextId yesText, resources::TextId noText) = 0;
    // After a Connect that failed: the handheld is busy when another
    // program holds every session it serves, else none is connected.
    virtual void ShowNoDeviceBox() = 0;
    // The warning of an unreadable SIM card: true when the user goes on,
    // which only a box with Cancel (allowCancel) offers.
    virtual bool AskSimWarning(bool allowCancel) = 0;
    // Why a job did not succeed: the handheld busy, gone, or the step that
    // failed. A job the user cancelled says nothing. A restore that made its
    // safety copy names it.
    virtual void ShowJobFailure(const link::JobOutcome& outcome, base::JobKind job,
                                const QString& safetyCopy) = 0;
    // Runs a job in the progress dialog; true when it completed. One that
    // did not says why (ShowJobFailure).
    virtual bool RunJob(resources::TextId title, link::JobMode mode, const QString& displayName,
                        const QString& path, bool device, bool sim) = 0;
    // The progress dialog alone: IDOK when the job completed; why it did
    // not is left in `jobOutcome`.
    virtual int RunProgress(resources::TextId title, link::JobMode mode, const QString& displayName,
                            const QString& path, bool device, bool sim,
                            link::JobOutcome* jobOutcome) = 0;
};

}  // namespace kelvo::app
