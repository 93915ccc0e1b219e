#pragma once
// CMainDialog: the program's only top-level window, 640 x 480, with three
// pages (backup, restore, network settings) sharing one client area. All
// controls of all pages exist for the whole run; the page buttons on the
// left only show and hide them.
//
//   CMainDialog window(handheld);   // a jobs::IHandheldLink
//   window.DoModal();   // the program's main loop
//
// The page sequences live in BackupPage.cpp, RestorePage.cpp and
// NetworkPage.cpp; this file's class holds their state. They reach the
// handheld only through the link the window is handed.

#include <kelvo/jobs/handheld_link.h>
#include <kelvo/link/job_outcome.h>
#include <kelvo/link/job_progress.h>
#include <kelvo/resources/TextIds.h>
#include <kelvo/skin/CBDialog.h>
#include <kelvo/skin/CTreeItemStore.h>

#include <QFont>
#include <QIcon>
#include <QString>
#include <map>
#include <optional>

#include "BackupCatalogue.h"
#include "MainDialogLayout.h"
#include "StartLine.h"

namespace kelvo::skin {
class CCheckTreeCtrl;
class CSkinButton;
}  // namespace kelvo::skin
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPaintEvent;
class QPushButton;

namespace kelvo::app {

struct BackupTarget;

class CMainDialog : public skin::CBDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 102;

    // `handheld` outlives the window.
    explicit CMainDialog(jobs::IHandheldLink& handheld, QWidget* parent = nullptr);
    ~CMainDialog() override;

    // Shows the window modally; IDCANCEL when it was closed.
    int DoModal();

    void SwitchPage(int page);
    int CurrentPage() const { return m_nPage; }

    // The control with that id of dialog 102, or null.
    QWidget* Control(int id) const;
    skin::CSkinButton* Button(int id) const;
    QLabel* Label(int id) const;
    QCheckBox* CheckBox(int id) const;
    QLineEdit* Edit(int id) const;
    QListWidget* RestoreList() const { return m_pRestoreList; }
    skin::CCheckTreeCtrl* OperatorTree() const { return m_pOperatorTree; }

    const kelvo::app::Catalogue& BackupCatalogue() const { return m_catalogue; }
    const QString& AppFolder() const { return m_strAppFolder; }
    // The three fonts, once the layout made them.
    bool HasFonts() const { return m_fontTitle && m_fontText && m_fontVersion; }

    // Backup page state, as exchanged with its controls.
    bool m_bDevice = true;
    bool m_bSim = false;
    QString m_strName;
    QString m_strLocation;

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

private:
    class NetworkJobUi;

    void CreateControls();
    void ConnectControls();
    void UpdateData(bool saveAndValidate);
    void LayoutControls();
    void ShowPage();
    void ApplyControlColours();
    // The list and the tree show their focus as a mark round them, drawn on
    // the skin this many pixels outside their edges.
    static constexpr int kFocusFrameGap = 2;
    bool IsFramedOnFocus(const QWidget* control) const;
    static QRect FocusFrameOf(const QWidget& control);
    void OnDestroy();

    // Message boxes, texts by string id; IDOK or IDCANCEL.
    int ShowMessage(resources::TextId captionId, bool warning, const QString& line1,
                    const QString& line2, const QString& line3, resources::TextId okTextId,
                    bool showCancel);
    void ShowNoDeviceBox();
    // The warning of an unreadable SIM card: true when the user goes on,
    // which only a box with Cancel (allowCancel) offers.
    bool AskSimWarning(bool allowCancel);
    // True when a restore must not go on: the backup has changed since the
    // program wrote it, and the user did not answer Yes (No is the default).
    bool RefuseChangedBackup(const QString& path);
    // Why a job did not succeed, in a message box: the handheld busy, gone,
    // or the step that failed. A job the user cancelled says nothing.
    // A restore that made its safety copy names it (`safetyCopy`).
    void ShowJobFailure(const kelvo::link::JobOutcome& outcome, kelvo::base::JobKind job,
                        const QString& safetyCopy = {});
    // Runs a page's job in the progress dialog; true when it completed. One
    // that did not says why (ShowJobFailure).
    bool RunJob(resources::TextId titleId, kelvo::link::JobMode mode, const QString& displayName,
                const QString& path, bool device, bool sim);
    // The progress dialog alone: IDOK when the job completed. `safetyCopy`
    // (restore only, may be empty) is where the job saves the handheld's
    // contacts first; how that went is left in `outcome`.
    int RunProgress(resources::TextId titleId, kelvo::link::JobMode mode,
                    const QString& displayName, const QString& path, bool device, bool sim,
                    const QString& safetyCopy = {},
                    kelvo::link::SafetyCopyOutcome* outcome = nullptr,
                    kelvo::link::JobOutcome* jobOutcome = nullptr);
    // A page's skinned action button: capsule, its pictures and caption.
    static void SetActionLook(skin::CSkinButton& button, resources::TextId textId);

    // Backup page (BackupPage.cpp).
    void LayoutBackupPage(const kelvo::app::MainLayout& layout);
    void OnBackup();
    void OnChangeLocation();
    void OnDeviceCheck();
    void OnSimCheck();
    void OnNameChanged();
    void ApplyBackupEnableRule();
    void RepaintCheckBox(QWidget* checkBox);
    void FocusNameEdit();

    // Restore page and catalogue (RestorePage.cpp).
    void LoadCatalogue();
    void SaveCatalogue();
    int AddToCatalogue(const QString& path);
    void FillRestoreList();
    void LayoutRestorePage(const kelvo::app::MainLayout& layout);
    void OnAddFiles();
    void OnRestore();
    // After a restore's safety copy was made: it joins the catalogue (and
    // the list) and the records; copies rotated out leave both.
    void KeepSafetyCopy(const QString& path);
    void ShowRestoreNotStarted(kelvo::link::SafetyCopyOutcome outcome);
    void OnRestoreSelectionChanged();
    // The list's contacts files (RestorePageContacts.cpp): "Export..." in
    // its context menu, and the vCards "Add..." turns into backup files.
    void SetUpExportAction();
    void OnExportContacts();
    // The backup file made of the vCards at `source` in the data folder;
    // empty when the vCards were refused or it could not be written (the
    // user was told).
    QString ImportIntoDataFolder(const QString& source);

    // Network page (NetworkPage.cpp).
    void LayoutNetworkPage(const kelvo::app::MainLayout& layout);
    void BuildOperatorTree();
    void OnTreeNotification();
    void OnSet();

    jobs::IHandheldLink& m_handheld;
    std::map<int, QWidget*> m_controls;                 // every control of dialog 102, by id
    skin::CSkinButton* m_pBackupPageButton = nullptr;   // 1000
    skin::CSkinButton* m_pRestorePageButton = nullptr;  // 1001
    skin::CSkinButton* m_pNetworkPageButton = nullptr;  // 1002
    QLabel* m_pVersion = nullptr;                       // 1003
    QCheckBox* m_pDeviceCheck = nullptr;                // 1010
    QCheckBox* m_pSimCheck = nullptr;                   // 1011
    QLineEdit* m_pNameEdit = nullptr;                   // 1016
    QLineEdit* m_pLocationEdit = nullptr;               // 1017
    skin::CSkinButton* m_pChangeButton = nullptr;       // 1018
    skin::CSkinButton* m_pBackupButton = nullptr;       // 1019
    QListWidget* m_pRestoreList = nullptr;              // 1021
    skin::CSkinButton* m_pRestoreButton = nullptr;      // 1022
    skin::CSkinButton* m_pSetButton = nullptr;          // 1023
    skin::CSkinButton* m_pAddButton = nullptr;          // 1024
    skin::CCheckTreeCtrl* m_pOperatorTree = nullptr;    // 1025
    QAction* m_pExportAction = nullptr;                 // the restore list's "Export..."
    QPushButton* m_pOk = nullptr;                       // 1
    QPushButton* m_pCancel = nullptr;                   // 2

    int m_nPage = kelvo::app::PageBackup;
    QString m_strAppFolder;
    QString m_strStartFile;
    kelvo::app::Catalogue m_catalogue;
    skin::CTreeItemStore m_operatorItems;
    std::optional<QFont> m_fontTitle;
    std::optional<QFont> m_fontText;
    std::optional<QFont> m_fontVersion;
    QIcon m_hIcon;
    bool m_bShown = false;      // initialised and shown once
    bool m_bDestroyed = false;  // the clean-up at close has run
};

}  // namespace kelvo::app
