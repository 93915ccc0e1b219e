// The restore list's address-book server: "Send to address book..." pushes
// the chosen backup into a book, "Add from address book..." pulls a book
// into a new backup file in the data folder that joins the list. The
// dialog finds the books, the progress window runs the job on its worker
// and a box reports the summary, in the words kelvo prints.

#include <kelvo/base/dialog_result.h>
#include <kelvo/outcome/dav_text.h>
#include <kelvo/profile/Profile.h>
#include <kelvo/resources/Texts.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QSettings>
#include <mutex>

#include "AddressBookReport.h"
#include "CAddressBookDialog.h"
#include "CProgressDialog.h"
#include "ContactsFileRules.h"
#include "PageHost.h"
#include "PasswordStore.h"
#include "RestorePage.h"

namespace kelvo::app {

namespace {

// What the worker leaves for the window: written before the job ends,
// read once the progress window has.
template <typename Result>
struct JobResult {
    // Both sides take this lock for a single store or copy, not for the server call, so the window
    // does not wait on the network to read the result.
    std::mutex mutex;
    // Stays empty until the worker has stored its answer. Both callers take an empty result as a
    // job stopped early and show no report for it.
    std::optional<Result> result;
};

// Cards done of all, as the progress window's count and bar.
CardProgressFunction CardsShown(link::JobProgress& job) {
    // The function returned keeps a reference to `job`, so it must not outlive the job it was made
    // for. Push and Pull get it as an argument inside the job function, where `job` is still
    // valid.
    return [&job](std::size_t done, std::size_t total) {
        job.SetItems(static_cast<std::int32_t>(done), static_cast<std::int32_t>(total));
        // Whole percents, rounded down: 3 cards of 8 give 300 / 8 = 37. With no cards at all the
        // bar goes straight to 100, which also keeps the division away from zero.
        job.SetBarPos(total == 0 ? 100 : static_cast<int>(done * 100 / total));
    };
}

// A book without a display name goes by its address, so the progress window and the name of a
// pulled backup have some text to work with.
QString BookName(const carddav::BookInfo& book) {
    return QString::fromStdString(book.displayName.empty() ? book.url.Text() : book.displayName);
}

}  // namespace

// Fills in only what is still unset, so a server handed to SetAddressBookServer earlier stays. The
// server and store are settled before the check for the list, and so are in place even when there
// is no list to hang actions on.
void RestorePage::SetUpAddressBookActions() {
    if (!m_addressBooks) m_addressBooks = MakeCardDavServer();
    if (m_pPasswords == nullptr) m_pPasswords = &DesktopPasswordStore();
    if (m_pRestoreList == nullptr) return;
    m_pSendAction =
        new QAction(resources::LoadText(resources::kTextSendToAddressBook), m_pRestoreList);
    // Nothing is chosen yet. The selection handler below switches the action on and off from then
    // on, while the add action needs no chosen backup and stays enabled.
    m_pSendAction->setEnabled(false);
    m_pAddBookAction =
        new QAction(resources::LoadText(resources::kTextAddFromAddressBook), m_pRestoreList);
    m_pRestoreList->addAction(m_pSendAction);
    m_pRestoreList->addAction(m_pAddBookAction);
    connect(m_pSendAction, &QAction::triggered, this, &RestorePage::OnSendToAddressBook);
    connect(m_pAddBookAction, &QAction::triggered, this, &RestorePage::OnAddFromAddressBook);
    // The selection model is not blocked while the page refills the list.
    connect(m_pRestoreList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_pSendAction->setEnabled(!ChosenPath().isEmpty()); });
}

// Replaces both values as given, null included. A null store passed before SetUpAddressBookActions
// is filled with the desktop's there; one passed afterwards stays null. A job already running
// keeps the server it captured.
void RestorePage::SetAddressBookServer(std::shared_ptr<IAddressBookServer> server,
                                       IPasswordStore* passwords) {
    m_addressBooks = std::move(server);
    m_pPasswords = passwords;
}

// Runs the dialog with the values of the last accepted one and returns the login with the chosen
// book, or nothing when the user cancelled or no book was chosen. The profile is written only
// after acceptance, so a cancelled dialog leaves the remembered values alone.
std::optional<std::pair<ServerLogin, carddav::BookInfo>> RestorePage::AskAddressBook(bool send) {
    CAddressBookDialog dialog(
        send ? CAddressBookDialog::Purpose::Send : CAddressBookDialog::Purpose::Add, m_addressBooks,
        m_pPasswords, &m_host.Window());
    QSettings& profile = m_host.Profile();
    dialog.SetStart(
        profile.value(QLatin1String(kelvo::profile::kAddressBookUrlSetting)).toString(),
        profile.value(QLatin1String(kelvo::profile::kAddressBookUserSetting)).toString(),
        profile.value(QLatin1String(kelvo::profile::kAddressBookCaFileSetting)).toString());
    // Must come before exec(), which does not return until the dialog closes. The dialog lives on
    // this function's stack, so a receiver must not keep the pointer.
    emit AddressBookDialogShown(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenBook() == nullptr) return std::nullopt;
    const ServerLogin login = dialog.Login();
    profile.setValue(QLatin1String(kelvo::profile::kAddressBookUrlSetting),
                     QString::fromStdString(login.url));
    profile.setValue(QLatin1String(kelvo::profile::kAddressBookUserSetting),
                     QString::fromStdString(login.user));
    // The login holds the file name in the local file name encoding; decodeName turns it back into
    // the text that SetStart is given next time.
    profile.setValue(QLatin1String(kelvo::profile::kAddressBookCaFileSetting),
                     QFile::decodeName(login.caFile.c_str()));
    // The book is copied out of the dialog's pointer, because the dialog is gone once this
    // function returns.
    return std::make_pair(login, *dialog.ChosenBook());
}

// Reads the backup before asking for a book, so a bad file is reported before the user fills in a
// login. The push then runs once without removing anything, and a second time with removal only if
// the user agrees.
void RestorePage::OnSendToAddressBook() {
    const QString path = ChosenPath();
    if (path.isEmpty()) return;
    // Stays empty both when the file cannot be opened and when its bytes are not a whole backup;
    // the one message below serves both.
    std::optional<contacts_export::ContactBook> contacts;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            contacts = contacts_export::ReadBackupBook(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                          static_cast<std::size_t>(bytes.size())));
        }
    }
    if (!contacts) {
        m_host.ShowMessage(resources::kTextInvalidFileCaption, true,
                           resources::LoadText(resources::kTextNotAWholeBackup)
                               .arg(QDir::toNativeSeparators(path)),
                           {}, {}, resources::kTextOk, false);
        return;
    }
    const auto chosen = AskAddressBook(true);
    if (!chosen) return;
    const auto& [login, book] = *chosen;

    // The first pass passes false for removeGone, and its `kept` count is what the question below
    // shows. The question is left out when nothing was kept or the pass failed or was stopped.
    std::optional<carddav::PushSummary> summary = RunPushJob(login, book, *contacts, path, false);
    if (!summary) return;  // stopped by the user before the server answered
    // Cards of contacts gone from the backup go only when the user says so.
    if (summary->kept > 0 && !summary->error && !summary->stopped &&
        m_host.AskSafely(
            resources::kTextAddressBookTitle,
            resources::LoadText(resources::kTextRemoveGoneQuestion)
                .arg(resources::TextLocale().toString(static_cast<qulonglong>(summary->kept))),
            {}, resources::kTextRemoveGoneButton, resources::kTextKeepGoneButton)) {
        // Empty when this second pass was stopped before it had an answer; the first summary is
        // then reported as it stands.
        if (const auto removing = RunPushJob(login, book, *contacts, path, true)) {
            // How the removal ended comes from the second pass: if the first kept 3 cards and the
            // second removed 2 and kept 1, the report gets 2 removed and 1 kept. Refusals are
            // appended so those of the first pass are not lost, and fields not touched here keep
            // their first values.
            summary->removed = removing->removed;
            summary->kept = removing->kept;
            summary->refused.insert(summary->refused.end(), removing->refused.begin(),
                                    removing->refused.end());
            summary->error = removing->error;
            summary->stopped = removing->stopped;
        }
    }
    const ReportLines report = PushReport(*summary);
    // The report must have at least three lines, as they are taken by index.
    m_host.ShowMessage(report.warning ? resources::kTextAddressBookFailedCaption
                                      : resources::kTextSentToBookCaption,
                       report.warning, report.lines[0], report.lines[1], report.lines[2],
                       resources::kTextOk, false);
}

std::optional<carddav::PushSummary> RestorePage::RunPushJob(
    const ServerLogin& login, const carddav::BookInfo& book,
    const contacts_export::ContactBook& contacts, const QString& path, bool removeGone) {
    // Owned jointly with the job function, so the worker can still store its result if it finishes
    // after this function has returned. The job captures the server, login, book and contacts by
    // value for the same reason.
    auto shared = std::make_shared<JobResult<carddav::PushSummary>>();
    CProgressDialog progress(&m_host.Window());
    progress.Setup(resources::LoadText(resources::kTextAddressBookTitle), link::JobMode::Backup,
                   BookName(book), path, false, false);
    // The text carries Qt's %1, but the progress window is given %s as its placeholder.
    progress.SetOwnTexts(resources::LoadText(resources::kTextSendingToBook)
                             .replace(QLatin1String("%1"), QLatin1String("%s")),
                         resources::LoadText(resources::kTextAddressBookNotice));
    progress.SetJob([server = m_addressBooks, login, book, contacts, removeGone,
                     shared](link::JobProgress& job) {
        carddav::PushSummary summary =
            server->Push(login, book, contacts, removeGone, CardsShown(job), job.CancelFlag());
        {
            const std::lock_guard lock(shared->mutex);
            shared->result = std::move(summary);
        }
        // Only after the result is stored: ending the dialog first could let DoModal return and
        // the window read an empty result.
        job.EndDialog(base::IDOK);
    });
    progress.DoModal();
    const std::lock_guard lock(shared->mutex);
    return shared->result;
}

void RestorePage::OnAddFromAddressBook() {
    const auto chosen = AskAddressBook(false);
    if (!chosen) return;
    const auto& [login, book] = *chosen;
    // Creates missing parent folders too, and changes nothing when the folder is already there.
    QDir().mkpath(m_strDataFolder);
    // The name is settled before the pull, since the progress window shows it and the worker
    // writes to it. The function passed in tells which names are already taken.
    const QString target =
        PulledBackupPath(m_strDataFolder, BookName(book),
                         [](const QString& path) { return QFileInfo::exists(path); });

    auto shared = std::make_shared<JobResult<PullResult>>();
    CProgressDialog progress(&m_host.Window());
    progress.Setup(resources::LoadText(resources::kTextAddressBookTitle), link::JobMode::Backup,
                   BookName(book), target, false, false);
    progress.SetOwnTexts(resources::LoadText(resources::kTextAddingFromBook)
                             .replace(QLatin1String("%1"), QLatin1String("%s")),
                         resources::LoadText(resources::kTextAddressBookNotice));
    progress.SetJob([server = m_addressBooks, login, book,
                     file = QFile::encodeName(target).toStdString(),
                     shared](link::JobProgress& job) {
        PullResult result = server->Pull(login, book, file, CardsShown(job), job.CancelFlag());
        {
            const std::lock_guard lock(shared->mutex);
            shared->result = std::move(result);
        }
        job.EndDialog(base::IDOK);
    });
    progress.DoModal();

    // Copied out in its own block, so the lock is released before the catalogue work and the
    // message box.
    std::optional<PullResult> result;
    {
        const std::lock_guard lock(shared->mutex);
        result = shared->result;
    }
    // Cancelled: the pull wrote nothing, and the user asked for no report.
    if (!result || result->stopped) return;
    // Only a complete pull joins the catalogue; a failed one is still reported below.
    if (result->ok()) {
        AddToCatalogue(target);
        SaveCatalogue();
        OnSelectionChanged();
    }
    const ReportLines report = PullReport(*result);
    m_host.ShowMessage(report.warning ? resources::kTextAddressBookFailedCaption
                                      : resources::kTextAddedFromBookCaption,
                       report.warning, report.lines[0], report.lines[1], report.lines[2],
                       resources::kTextOk, false);
}

}  // namespace kelvo::app
