#pragma once
// CMainDialog: the program's only top-level window, 640 x 480, with three
// pages (backup, restore, network settings) sharing one client area. All
// controls of all pages exist for the whole run; the page buttons on the
// left only show and hide them.
//
//   CMainDialog window(handheld);   // a jobs::IHandheldLink
//   window.DoModal();   // the program's main loop
//
// Each page is a class of its own (BackupPage, RestorePage, NetworkPage)
// with its state; the window makes the controls, switches the pages, shows
// their message boxes and runs their jobs (PageHost). They reach the
// handheld only through the link the window is handed.

#include <kelvo/jobs/handheld_link.h>
#include <kelvo/link/job_outcome.h>
#include <kelvo/link/job_progress.h>
#include <kelvo/resources/TextIds.h>
#include <kelvo/skin/CBDialog.h>

#include <QFont>
#include <QIcon>
#include <QSettings>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "MainDialogLayout.h"
#include "PageHost.h"
#include "StartLine.h"

namespace kelvo::skin {
class CSkinButton;
}  // namespace kelvo::skin
class QCheckBox;
class QLabel;
class QLineEdit;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QPaintEvent;

namespace kelvo::app {

class BackupPage;
class IAutoBackupSwitch;
class NetworkPage;
class RestorePage;

class CMainDialog : public skin::CBDialog, public PageHost {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 102;

    // `handheld` and `autoBackup` outlive the window. Without a switch of
    // its own the window switches the automatic backup through systemctl.
    explicit CMainDialog(jobs::IHandheldLink& handheld, QWidget* parent = nullptr);
    CMainDialog(jobs::IHandheldLink& handheld, IAutoBackupSwitch& autoBackup,
                QWidget* parent = nullptr);
    ~CMainDialog() override;

    // Shows the window modally; IDCANCEL when it was closed.
    int DoModal();

    void SwitchPage(int page) override;
    int CurrentPage() const { return m_nPage; }

    // The control with that id of dialog 102, or null.
    QWidget* Control(int id) const override;
    skin::CSkinButton* Button(int id) const;
    QLabel* Label(int id) const;
    QCheckBox* CheckBox(int id) const;
    QLineEdit* Edit(int id) const;

    const BackupPage& Backup() const { return *m_pBackupPage; }
    const RestorePage& Restore() const { return *m_pRestorePage; }
    RestorePage& Restore() { return *m_pRestorePage; }
    const NetworkPage& Network() const { return *m_pNetworkPage; }

    const QString& AppFolder() const { return m_strAppFolder; }
    // The three fonts, once the layout made them.
    bool HasFonts() const { return m_fontTitle && m_fontText && m_fontVersion; }

    // The backup file the program was started with: once the window is up,
    // the restore page shows it added to the list and chosen. Before DoModal.
    void SetStartFile(QString path) { m_strStartFile = std::move(path); }
    // Adds a backup file to the restore list, chooses it and, unless
    // `showPage` is false, shows the restore page. False when the file is
    // not there.
    bool OfferBackupFile(const QString& path, bool showPage = true);

public slots:
    void done(int result) override;
    // A second start of the program: the window (or the box or progress
    // over it) comes to the front, and the restore page offers its file.
    void OnStartRequest(const kelvo::app::StartRequest& request);

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // PageHost
    QWidget& Window() override { return *this; }
    QSettings& Profile() override;
    int ShowMessage(resources::TextId captionId, bool warning, const QString& line1,
                    const QString& line2, const QString& line3, resources::TextId okTextId,
                    bool showCancel) override;
    bool AskSafely(resources::TextId caption, const QString& line1, const QString& line2,
                   resources::TextId yesText, resources::TextId noText) override;
    void ShowNoDeviceBox() override;
    bool AskSimWarning(bool allowCancel) override;
    void ShowJobFailure(const kelvo::link::JobOutcome& outcome, kelvo::base::JobKind job,
                        const QString& safetyCopy) override;
    bool RunJob(resources::TextId titleId, kelvo::link::JobMode mode, const QString& displayName,
                const QString& path, bool device, bool sim) override;
    int RunProgress(resources::TextId titleId, kelvo::link::JobMode mode,
                    const QString& displayName, const QString& path, bool device, bool sim,
                    kelvo::link::JobOutcome* jobOutcome) override;

    CMainDialog(jobs::IHandheldLink& handheld, std::unique_ptr<IAutoBackupSwitch> ownAutoBackup,
                IAutoBackupSwitch* autoBackup, QWidget* parent);
    void CreateControls();
    void BreakAutoBackupText();
    void ConnectControls();
    // The look, fonts and texts of every control, then where each goes,
    // measured in them; then each page's own part.
    void LayoutControls();
    void LookOfButtons();
    void ApplyFonts();
    void SetPageTexts();
    void PlaceControls();
    void ShowPage();
    void ApplyControlColours();
    // The list and the tree show their focus as a mark round them, drawn on
    // the skin this many pixels outside their edges.
    static constexpr int kFocusFrameGap = 2;
    bool IsFramedOnFocus(const QWidget* control) const;
    static QRect FocusFrameOf(const QWidget& control);
    void OnDestroy();

    jobs::IHandheldLink& m_handheld;
    std::unique_ptr<IAutoBackupSwitch> m_pOwnAutoBackup;  // when none was handed in
    std::map<int, QWidget*> m_controls;                   // every control of dialog 102, by id
    QLabel* m_pVersion = nullptr;                         // 1003
    QMetaObject::Connection m_focusWatch;
    QSettings m_profile;
    std::unique_ptr<BackupPage> m_pBackupPage;
    std::unique_ptr<RestorePage> m_pRestorePage;
    std::unique_ptr<NetworkPage> m_pNetworkPage;

    int m_nPage = kelvo::app::PageBackup;
    QString m_strAppFolder;
    QString m_strStartFile;
    std::optional<QFont> m_fontTitle;
    std::optional<QFont> m_fontText;
    std::optional<QFont> m_fontVersion;
    QIcon m_hIcon;
    bool m_bShown = false;      // initialised and shown once
    bool m_bDestroyed = false;  // the clean-up at close has run
};

}  // namespace kelvo::app
