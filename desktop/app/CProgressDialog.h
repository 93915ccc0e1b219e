#pragma once
// CProgressDialog: the modal window shown while a backup or restore job
// runs on a worker thread of its own. It shows a sheet of paper flying
// between two pictures, a headline, a notice and a progress bar, offers
// Cancel during a backup, and returns the job's result.
//
//   CProgressDialog dialog;
//   dialog.Setup(LoadText(kTextBackupProgressTitle), kelvo::link::JobMode::Backup, name, path,
//   device, sim); dialog.SetJob(handheld.ProgressJob(kelvo::link::JobMode::Backup)); if
//   (dialog.DoModal() == kelvo::base::IDOK) { ... }
//
// A dialog handed no job ends with IDCANCEL. The job talks to the dialog
// only through a shared ProgressChannel; a job that has not ended 2,000 ms
// after Cancel is left to end on its own and never reaches the dialog
// again.

#include <kelvo/link/job_progress.h>
#include <kelvo/skin/CBDialog.h>

#include <QFont>
#include <QString>
#include <array>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "ProgressLayout.h"

namespace kelvo::skin {
class CSkinButton;
}  // namespace kelvo::skin
class QLabel;
class QProgressBar;
class QKeyEvent;
class QTimerEvent;

namespace kelvo::app {

class ProgressChannel;
class ProgressRelay;

class CProgressDialog : public skin::CBDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 229;
    static constexpr std::chrono::milliseconds kAnimationPeriod{143};
    static constexpr std::chrono::milliseconds kCancelGrace{2000};

    explicit CProgressDialog(QWidget* parent = nullptr);
    ~CProgressDialog() override;

    void Setup(const QString& title, kelvo::link::JobMode mode, const QString& displayName,
               const QString& targetPath, bool device, bool sim);
    // The job to run on the worker. Before DoModal.
    void SetJob(kelvo::link::JobFunction job) { m_job = std::move(job); }
    // A job that is not the handheld's (an address book's), shown in the
    // backup's layout: its own headline and notice. Before DoModal.
    void SetOwnTexts(const QString& headline, const QString& notice) {
        m_strOwnHeadline = headline;
        m_strOwnNotice = notice;
    }
    // Restore: the handheld's contacts are saved to this file first (the
    // SIM entries too when the sim flag is set), shown as a stage of its
    // own. Before DoModal.
    void SetSafetyCopyPath(const QString& path) { m_strSafetyCopyPath = path; }

    // Runs the job modally: IDOK when it succeeded, IDCANCEL when it failed
    // or was cancelled.
    int DoModal();

    kelvo::link::JobMode Mode() const { return m_nMode; }
    int AnimationIndex() const { return m_nAnimationIndex; }
    std::int32_t CurrentItem() const;
    std::int32_t TotalItem() const;
    bool IsCancelRequested() const;
    // The job's state as the worker sees it; shared, so it outlives the dialog.
    std::shared_ptr<kelvo::link::JobProgress> Progress() const;

    // The live controls, for tests.
    QProgressBar* Bar() const { return m_pBar; }
    skin::CSkinButton* CancelButton() const { return m_pCancelButton; }
    QLabel* Frame(int index) const { return m_frames.at(static_cast<std::size_t>(index)); }
    QLabel* BackupHeadline() const { return m_pBackupHeadline; }
    QLabel* BackupNotice() const { return m_pBackupNotice; }
    QLabel* RestoreHeadline() const { return m_pRestoreHeadline; }
    QLabel* RestoreNotice() const { return m_pRestoreNotice; }
    QLabel* FolderPicture() const { return m_pFolderPicture; }
    QLabel* DrivePicture() const { return m_pDrivePicture; }

public slots:
    // The cancel operation: stop the worker (waiting at most the grace) and
    // end with IDCANCEL.
    void reject() override;
    void done(int result) override;

protected:
    bool OnInitDialog() override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LayoutControls();
    void StartWorker();
    void StopWorker();
    void OnBarPos(int percent);
    void OnEndRequest(int result);
    void OnStage(int stage);
    void PlacePictures(bool towardsThePc);

    QProgressBar* m_pBar = nullptr;                                    // 1050
    QLabel* m_pRestoreNotice = nullptr;                                // 1047
    QLabel* m_pRestoreHeadline = nullptr;                              // 1046
    QLabel* m_pBackupNotice = nullptr;                                 // 1045
    QLabel* m_pBackupHeadline = nullptr;                               // 1044
    std::array<QLabel*, kelvo::app::kAnimationFrameCount> m_frames{};  // 1037..1043
    QLabel* m_pFolderPicture = nullptr;                                // 1035
    QLabel* m_pDrivePicture = nullptr;                                 // 1036
    skin::CSkinButton* m_pCancelButton = nullptr;                      // 1034
    kelvo::app::ProgressRelay* m_pRelay = nullptr;

    kelvo::link::JobMode m_nMode = kelvo::link::JobMode::Backup;
    QString m_strDisplayName;
    QString m_strTargetPath;
    bool m_bDevice = false;
    bool m_bSim = false;
    QString m_strSafetyCopyPath;
    QString m_strOwnHeadline;
    QString m_strOwnNotice;
    kelvo::link::JobFunction m_job;
    std::shared_ptr<kelvo::app::ProgressChannel> m_channel;
    std::thread m_worker;
    int m_nAnimationIndex = kelvo::app::kAnimationStartIndex;
    int m_nTimer = 0;
    bool m_bEnded = false;
    QFont m_fontText;
    bool m_bFontCreated = false;
};

}  // namespace kelvo::app
