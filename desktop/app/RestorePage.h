#pragma once
// The restore page of the main window: the backup catalogue in its list,
// "Add...", "Export..." of a listed file's contacts, and the restore with
// its questions and reports.

#include <kelvo/jobs/handheld_link.h>
#include <kelvo/link/job_progress.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "AddressBookServer.h"
#include "BackupCatalogue.h"
#include "CContactsWindow.h"

class QAction;
class QLabel;
class QListWidget;
class QPoint;
class QPushButton;
namespace kelvo::skin {
class CSkinButton;
}

namespace kelvo::app {

class CAddressBookDialog;
class IPasswordStore;
class PageHost;

// Fills the restore list with `lines`, each with its file's whole path as
// tooltip, shortened in the middle where it does not fit; selects `row`
// when it is one of them.
void ShowRestoreLines(QListWidget* list, const QStringList& lines,
                      const kelvo::app::Catalogue& catalogue, int row);

class RestorePage : public QObject {
    Q_OBJECT

public:
    RestorePage(PageHost& host, jobs::IHandheldLink& handheld);

    QListWidget* List() const { return m_pRestoreList; }
    const kelvo::app::Catalogue& Catalogue() const { return m_catalogue; }

    // At start-up: the catalogue from the profile, with the safety copies
    // `kelvo restore` made; `dataFolder` takes what Add... imports.
    void Start(const QString& dataFolder);
    void Layout();
    // Adds a backup file to the list and chooses it; false when the file is
    // not there.
    bool OfferBackupFile(const QString& path);
    // What Add... does with the files chosen (or dropped): backup files join
    // the list, vCards and CSV files become backup files in the data folder.
    void AddFiles(const QStringList& paths);
    // The contacts window "Show Contacts..." opened last, while it is open.
    CContactsWindow* ContactsWindow() const { return m_pContacts.data(); }

    // Backups another program (`kelvo backup`) catalogued since join the
    // list; the chosen line stays chosen.
    void TakeCatalogueChanges();

    // The server "Send to address book..." and "Add from address book..."
    // reach, and the secret store of their passwords (may be null); the
    // CardDAV one and the desktop's unless set.
    void SetAddressBookServer(std::shared_ptr<IAddressBookServer> server,
                              IPasswordStore* passwords);

signals:
    // The address-book dialog is about to run modally (for tests).
    void AddressBookDialogShown(CAddressBookDialog* dialog);

public slots:
    // A backup file written or made: it joins the catalogue and the list.
    void AddBackup(const QString& path);

private:
    void SaveCatalogue();
    int AddToCatalogue(const QString& path);
    void FillList();
    int SelectedRow() const;
    void OnSelectionChanged();
    void OnAddFiles();
    void OnRestore();
    // The list's actions: the context menu (right button, Menu key,
    // Shift+F10) at the chosen line, Enter and double-click, Delete.
    void SetUpListActions();
    void ShowContextMenu(const QPoint& at, bool atChosenLine);
    void ShowDetails();
    void OnShowContacts();
    void OnRemoveFromList();
    void OnOpenFolder();
    // Chooses the line of `path`; false when it is not listed.
    bool ChoosePath(const QString& path);
    QString ChosenPath() const;
    // True when a restore must not go on: the backup has changed since the
    // program wrote it, and the user did not answer Yes (No is the default).
    bool RefuseChangedBackup(const QString& path);
    // After a restore's safety copy was made: it joins the catalogue (and
    // the list) and the records; copies rotated out leave both.
    void KeepSafetyCopy(const QString& path);
    // "Restore Not Started", the reason naming `folder` where it is at fault.
    void ShowNotStarted(link::SafetyCopyOutcome outcome, const QString& folder);
    // The restore's safety copy alone, into `copy`, in the progress window.
    struct SafetyCopyRun {
        link::SafetyCopyOutcome outcome = link::SafetyCopyOutcome::NotAsked;
        link::JobProgress::CopyCounts counts;  // what the copy holds
        link::JobOutcome job;                  // why it did not begin, when it did not
    };
    SafetyCopyRun RunSafetyCopy(const std::filesystem::path& copy, bool sim);
    // The list's contacts files (RestorePageContacts.cpp): "Export..." in
    // its context menu, and the vCards "Add..." turns into backup files.
    void SetUpExportAction();
    void OnExportContacts();
    // The backup file made of the vCards at `source` in the data folder;
    // empty when the vCards were refused or it could not be written (the
    // user was told).
    QString ImportIntoDataFolder(const QString& source);

    // The address-book server (RestorePageAddressBook.cpp).
    void SetUpAddressBookActions();
    std::optional<std::pair<ServerLogin, carddav::BookInfo>> AskAddressBook(bool send);
    void OnSendToAddressBook();
    // The push in the progress window; none when it was stopped before the
    // server answered.
    std::optional<carddav::PushSummary> RunPushJob(const ServerLogin& login,
                                                   const carddav::BookInfo& book,
                                                   const contacts_export::ContactBook& contacts,
                                                   const QString& path, bool removeGone);
    void OnAddFromAddressBook();

    PageHost& m_host;
    jobs::IHandheldLink& m_handheld;
    QListWidget* m_pRestoreList = nullptr;          // 1021
    skin::CSkinButton* m_pRestoreButton = nullptr;  // 1022
    skin::CSkinButton* m_pAddButton = nullptr;      // 1024
    QLabel* m_pDetails = nullptr;                   // what the chosen backup holds
    QPushButton* m_pShowContacts = nullptr;
    QAction* m_pShowAction = nullptr;  // the list's context menu
    QAction* m_pExportAction = nullptr;
    QAction* m_pRemoveAction = nullptr;
    QAction* m_pFolderAction = nullptr;
    QPointer<CContactsWindow> m_pContacts;
    QAction* m_pSendAction = nullptr;
    QAction* m_pAddBookAction = nullptr;
    std::shared_ptr<IAddressBookServer> m_addressBooks;
    IPasswordStore* m_pPasswords = nullptr;

    QString m_strDataFolder;
    kelvo::app::Catalogue m_catalogue;
};

}  // namespace kelvo::app
