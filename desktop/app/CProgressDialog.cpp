/*
 * Shows the progress of one backup or restore job and ends the dialog with its result. Setup
 * stores what the job needs; when the dialog initialises, it lays out the controls for the mode
 * and starts the job on a worker thread. That thread holds only a shared channel, and its reports
 * come back through a relay as queued signals, so the widgets are touched on the dialog's own
 * thread. Cancelling, the job's end and destruction all pass through StopWorker, and m_bEnded lets
 * only the first ending count.
 */
#include "CProgressDialog.h"

#include <kelvo/base/dialog_result.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CSkinButton.h>
#include <kelvo/skin/SkinFont.h>

#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimerEvent>
#include <algorithm>
#include <system_error>

#include "AccessibleNames.h"
#include "DialogControls.h"
#include "DialogTextExtent.h"
#include "ProgressChannel.h"

namespace kelvo::app {

namespace {

using kelvo::base::IDCANCEL;
using kelvo::base::IDOK;
using kelvo::link::JobMode;

// Ids of the controls in dialog kTemplateId. The animation frames take consecutive ids from
// kIdFirstFrame, so frame 2 is 1039.
constexpr int kIdCancel = 1034;
constexpr int kIdFolder = 1035;
constexpr int kIdDrive = 1036;
constexpr int kIdFirstFrame = 1037;
constexpr int kIdBackupHeadline = 1044;
constexpr int kIdBackupNotice = 1045;
constexpr int kIdRestoreHeadline = 1046;
constexpr int kIdRestoreNotice = 1047;
constexpr int kIdBar = 1050;

constexpr int kTextFontHeight = 16;

// Height in pixels of the text once it is wrapped to the progress text width; the layouts below
// are computed from it.
int WrappedHeight(const QString& text) {
    return kelvo::app::WrappedTextHeight(kelvo::app::MeasureDefaultExtent(text),
                                         kelvo::app::kProgressTextWidth);
}

}  // namespace

CProgressDialog::CProgressDialog(QWidget* parent) : skin::CBDialog(parent) {
    SetDialogSize(320, 240);
    SetCaptionButtonPos(320, 3);
    SetBackgroundBitmap(199);
    kelvo::app::NameCaptionButtons(*this);

    kelvo::app::DialogControls controls(*this, kTemplateId);
    m_pFolderPicture = controls.Picture(kIdFolder);
    m_pDrivePicture = controls.Picture(kIdDrive);
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        m_frames[i] = controls.Picture(kIdFirstFrame + static_cast<int>(i));
    }
    // The pictures show no text of their own: named for screen readers.
    m_pFolderPicture->setAccessibleName(resources::LoadText(resources::kTextFolderPicture));
    m_pDrivePicture->setAccessibleName(resources::LoadText(resources::kTextHandheldPicture));
    for (QLabel* frame : m_frames)
        frame->setAccessibleName(resources::LoadText(resources::kTextMovingPicture));
    m_pBackupHeadline = controls.Text(kIdBackupHeadline);
    m_pBackupNotice = controls.Text(kIdBackupNotice);
    m_pRestoreHeadline = controls.Text(kIdRestoreHeadline);
    m_pRestoreNotice = controls.Text(kIdRestoreNotice);
    m_pBar = controls.ProgressBar(kIdBar);
    m_pCancelButton = controls.ActionButton(kIdCancel);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CProgressDialog::reject);

    // The relay is a child of the dialog and dies with it, so the channel must be detached before
    // that; StopWorker does so on every path.
    m_pRelay = new kelvo::app::ProgressRelay(this);
    // Queued, so that a slot runs from the dialog's event loop, not on the worker thread, nor
    // inside StartWorker when a job cannot be started. Signals sent by one thread also arrive in
    // the order they were sent.
    connect(m_pRelay, &kelvo::app::ProgressRelay::BarPosHanded, this, &CProgressDialog::OnBarPos,
            Qt::QueuedConnection);
    connect(m_pRelay, &kelvo::app::ProgressRelay::EndRequested, this,
            &CProgressDialog::OnEndRequest, Qt::QueuedConnection);
    connect(m_pRelay, &kelvo::app::ProgressRelay::StageBegan, this, &CProgressDialog::OnStage,
            Qt::QueuedConnection);
}

CProgressDialog::~CProgressDialog() {
    // The window may go away without its modal run having ended.
    m_bEnded = true;
    // Must come before the members go: destroying a std::thread that is still joinable terminates
    // the program.
    StopWorker();
    if (m_nTimer != 0) {
        killTimer(m_nTimer);
    }
}

// Only stores the values. They are read when the dialog initialises, so call this before DoModal;
// a later call does not reach a job already started.
void CProgressDialog::Setup(const QString& title, JobMode mode, const QString& displayName,
                            const QString& targetPath, bool device, bool sim) {
    SetCaption(title);
    m_nMode = mode;
    m_strDisplayName = displayName;
    m_strTargetPath = targetPath;
    m_bDevice = device;
    m_bSim = sim;
}

int CProgressDialog::DoModal() {
    if (m_bEnded) {
        return result();  // one job per dialog
    }
    return exec();
}

// Zero until StartWorker has made the channel. The channel is kept after the dialog ends, so the
// counts can still be read then.
std::int32_t CProgressDialog::CurrentItem() const {
    return m_channel ? m_channel->CurrentItem() : 0;
}

std::int32_t CProgressDialog::TotalItem() const { return m_channel ? m_channel->TotalItem() : 0; }

bool CProgressDialog::IsCancelRequested() const { return m_channel && m_channel->IsCancelled(); }

// Null before the worker is started. The caller shares ownership, so the progress may outlive the
// dialog.
std::shared_ptr<kelvo::link::JobProgress> CProgressDialog::Progress() const { return m_channel; }

bool CProgressDialog::OnInitDialog() {
    skin::CBDialog::OnInitDialog();
    setWindowTitle(Caption());
    // Before StartWorker, so that the headlines and the bar are in place when the first report is
    // handled.
    LayoutControls();
    // A screen reader names the bar after the job it follows.
    m_pBar->setAccessibleName(Caption());
    m_pBar->setRange(0, 100);
    m_pBar->setValue(0);
    m_nTimer = startTimer(kAnimationPeriod, Qt::PreciseTimer);
    StartWorker();
    return true;
}

// Shows the direction by swapping the two end pictures: towards the PC the folder stands at x 44
// and the drive at x 245, otherwise the other way round. The animation frames keep their places.
void CProgressDialog::PlacePictures(bool towardsThePc) {
    kelvo::app::PlaceControl(m_pFolderPicture, towardsThePc
                                                   ? kelvo::app::PixelRect{44, 58, 32, 30}
                                                   : kelvo::app::PixelRect{245, 58, 32, 30});
    kelvo::app::PlaceControl(m_pDrivePicture, towardsThePc ? kelvo::app::PixelRect{245, 58, 29, 24}
                                                           : kelvo::app::PixelRect{44, 58, 29, 24});
}

void CProgressDialog::LayoutControls() {
    const bool backup = m_nMode == JobMode::Backup;
    const bool safetyCopy = !backup && !m_strSafetyCopyPath.isEmpty();
    // A safety copy flies from the handheld to the PC, as a backup does.
    PlacePictures(backup || safetyCopy);
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        kelvo::app::PlaceControl(m_frames[i], kelvo::app::kAnimationFrames.at(i));
        // All frames start hidden; the first timer tick shows one.
        m_frames[i]->hide();
    }

    // Made once and before anything is measured, since the elided name below depends on this font.
    if (!m_bFontCreated) {
        m_fontText = skin::MakeSkinFont(kTextFontHeight, true);
        m_bFontCreated = true;
    }
    for (QLabel* text :
         {m_pBackupHeadline, m_pBackupNotice, m_pRestoreHeadline, m_pRestoreNotice}) {
        text->setFont(m_fontText);
    }
    // The name is put in as it is, never read as a format; a long one is
    // elided in the middle to one row, and the whole name is the tooltip.
    const QString name =
        QFontMetrics(m_fontText)
            .elidedText(m_strDisplayName, Qt::ElideMiddle, kelvo::app::kProgressTextWidth);
    QString headline = m_strOwnHeadline.isEmpty() ? resources::LoadText(resources::kTextBackingUpTo)
                                                  : m_strOwnHeadline;
    // The replacement is not scanned again, so a name that itself contains %s comes out unchanged.
    headline.replace(QStringLiteral("%s"), name);
    m_pBackupHeadline->setText(headline);
    m_pBackupHeadline->setToolTip(name != m_strDisplayName ? m_strDisplayName : QString());
    m_pBackupNotice->setText(m_strOwnNotice.isEmpty()
                                 ? resources::LoadText(resources::kTextBackupProgressNotice)
                                 : m_strOwnNotice);
    m_pRestoreHeadline->setText(
        resources::LoadText(safetyCopy ? resources::kTextSavingFirst : resources::kTextRestoring));
    m_pRestoreNotice->setText(resources::LoadText(resources::kTextRestoreProgressNotice));

    kelvo::app::ProgressLayout layout;
    if (backup) {
        m_pRestoreHeadline->hide();
        m_pRestoreNotice->hide();
        // Measured from the labels, so their texts must be set before this point.
        layout = kelvo::app::LayoutBackupProgress(WrappedHeight(m_pBackupHeadline->text()),
                                                  WrappedHeight(m_pBackupNotice->text()));
        kelvo::app::PlaceControl(m_pBackupHeadline, layout.headline);
        kelvo::app::PlaceControl(m_pBackupNotice, layout.notice);
        m_pBackupHeadline->show();
        m_pBackupNotice->show();
        kelvo::app::PlaceControl(m_pCancelButton, layout.cancelButton);
        m_pCancelButton->setText(resources::LoadText(resources::kTextCancel));
        m_pCancelButton->show();
    } else {
        m_pBackupHeadline->hide();
        m_pBackupNotice->hide();
        m_pCancelButton->hide();
        // Room for the taller of the two stages' headlines, so that
        // nothing moves when the restore itself begins.
        int headlineHeight = WrappedHeight(resources::LoadText(resources::kTextRestoring));
        if (safetyCopy)
            headlineHeight = std::max(
                headlineHeight, WrappedHeight(resources::LoadText(resources::kTextSavingFirst)));
        layout = kelvo::app::LayoutRestoreProgress(headlineHeight,
                                                   WrappedHeight(m_pRestoreNotice->text()));
        kelvo::app::PlaceControl(m_pRestoreHeadline, layout.headline);
        kelvo::app::PlaceControl(m_pRestoreNotice, layout.notice);
        m_pRestoreHeadline->show();
        m_pRestoreNotice->show();
    }
    kelvo::app::PlaceControl(m_pBar, layout.bar);
}

void CProgressDialog::StartWorker() {
    kelvo::link::JobInputs inputs;
    inputs.mode = m_nMode;
    inputs.displayName = m_strDisplayName.toStdU16String();
    inputs.targetPath = std::filesystem::path(QFile::encodeName(m_strTargetPath).toStdString());
    inputs.device = m_bDevice;
    inputs.sim = m_bSim;
    // A fresh channel carries the inputs to the job and the relay for its reports. The safety copy
    // path is set on it before the thread starts, so the job finds it from its first step.
    m_channel = std::make_shared<kelvo::app::ProgressChannel>(std::move(inputs), m_pRelay);
    if (!m_strSafetyCopyPath.isEmpty())
        m_channel->SetSafetyCopyPath(QFile::encodeName(m_strSafetyCopyPath).toStdString());

    // Moved out of the member, as the job is run at most once.
    kelvo::link::JobFunction job = std::move(m_job);
    if (job) {
        try {
            // The worker keeps the channel alive for as long as it runs.
            m_worker = std::thread([channel = m_channel, job = std::move(job)] {
                try {
                    job(*channel);
                } catch (...) {
                    // A job that throws has failed; it must not end the program.
                    channel->EndDialog(IDCANCEL);
                }
                // The thread's last step, after a normal return and after an exception alike, so a
                // join that follows it has next to nothing to wait for.
                channel->MarkFinished();
            });
            return;
        } catch (const std::system_error&) {
            // No thread: the job fails below, as it would without one.
        }
    }
    // Without a job the dialog still ends, with failure, through the same route.
    m_channel->MarkFinished();
}

// Asks the job to stop and waits for it no longer than kCancelGrace, during which the calling
// thread is blocked. May be called repeatedly: after a join or detach the thread is no longer
// joinable, and only the channel is detached again.
void CProgressDialog::StopWorker() {
    if (!m_worker.joinable()) {
        if (m_channel) {
            m_channel->Detach();
        }
        return;
    }
    m_channel->RequestCancel();
    const bool ended = m_channel->WaitFinished(kCancelGrace);
    // Whatever the worker does from here on reaches nobody.
    m_channel->Detach();
    if (ended) {
        m_worker.join();
    } else {
        // Not killed: it ends on its own, holding only the shared channel.
        m_worker.detach();
    }
}

void CProgressDialog::reject() {
    if (m_bEnded) {
        return;
    }
    // done stops the worker as well; by then there is no thread left to wait for, so the grace
    // period is not spent twice.
    StopWorker();
    done(IDCANCEL);
}

void CProgressDialog::done(int result) {
    if (m_bEnded) {
        return;
    }
    // Set first, so that a second end request, or a bar position or stage still in the queue, is
    // ignored and the first result stands.
    m_bEnded = true;
    StopWorker();
    if (m_nTimer != 0) {
        killTimer(m_nTimer);
        m_nTimer = 0;
    }
    QDialog::done(result);
}

void CProgressDialog::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_nTimer) {
        skin::CBDialog::timerEvent(event);
        return;
    }
    // Hides the current frame before moving on, so that one frame at a time is visible.
    m_frames.at(static_cast<std::size_t>(m_nAnimationIndex))->hide();
    m_nAnimationIndex = kelvo::app::NextAnimationFrame(m_nAnimationIndex);
    m_frames.at(static_cast<std::size_t>(m_nAnimationIndex))->show();
}

void CProgressDialog::keyPressEvent(QKeyEvent* event) {
    // The standard Cancel button is disabled, so Escape does nothing; Cancel
    // is the skinned button's (and only during a backup).
    if (event->key() == Qt::Key_Escape) {
        // Accepted here because QDialog would otherwise treat Escape as reject and cancel the job.
        event->accept();
        return;
    }
    skin::CBDialog::keyPressEvent(event);
}

void CProgressDialog::OnBarPos(int percent) {
    if (!m_bEnded) {
        // QProgressBar ignores a value outside its range, here 0 to 100, hence the clamping.
        m_pBar->setValue(kelvo::app::ClampBarPosition(percent));
    }
}

void CProgressDialog::OnEndRequest(int result) { done(result); }

// Switches the restore page between its two stages: during the safety copy the pictures point to
// the PC, at any other stage to the handheld. The headline's room was reserved for both texts in
// LayoutControls, so no new layout is needed.
void CProgressDialog::OnStage(int stage) {
    if (m_bEnded || m_nMode != JobMode::Restore) {
        return;
    }
    const bool safetyCopy = stage == static_cast<int>(kelvo::link::JobStage::SafetyCopy);
    m_pRestoreHeadline->setText(
        resources::LoadText(safetyCopy ? resources::kTextSavingFirst : resources::kTextRestoring));
    PlacePictures(safetyCopy);
}

}  // namespace kelvo::app
