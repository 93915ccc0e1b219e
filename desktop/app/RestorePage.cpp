#include "RestorePage.h"

#include <kelvo/base/dialog_result.h>
#include <kelvo/jobs/handheld_link.h>
#include <kelvo/jobs/pending_safety_copy.h>
#include <kelvo/link/job_progress.h>
#include <kelvo/outcome/restore_question.h>
#include <kelvo/profile/BackupRecords.h>
#include <kelvo/profile/FilePath.h>
#include <kelvo/profile/SafetyCopies.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CSkinButton.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>

#include "CProgressDialog.h"
#include "CSkinMessageBox.h"
#include "ContactsFileRules.h"
#include "DialogControls.h"
#include "MainDialogFileDialogs.h"
#include "MainDialogLayout.h"
#include "PageHost.h"
#include "RestorePageRules.h"

namespace kelvo::app {

using kelvo::base::IDOK;
using kelvo::link::SafetyCopyOutcome;
using kelvo::profile::FsPath;
using kelvo::profile::PcPath;

namespace {}  // namespace

void ShowRestoreLines(QListWidget* list, const QStringList& lines, const Catalogue& catalogue,
                      int row) {
    // Programmatic changes are not the user's selection changes.
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItems(lines);
    // Each line as wide as the list, so that a long name is shortened in the
    // middle (the whole path is its tooltip) instead of scrolled.
    const int height = list->count() > 0 ? list->sizeHintForRow(0) : 0;
    // The list may still be hidden, its viewport not yet laid out.
    int width = list->contentsRect().width();
    if (height * list->count() > list->contentsRect().height())
        width -= list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    for (int k = 0; k < list->count() && static_cast<std::size_t>(k) < catalogue.size(); ++k) {
        list->item(k)->setToolTip(
            QDir::toNativeSeparators(catalogue[static_cast<std::size_t>(k)].path));
        list->item(k)->setSizeHint(QSize(width, height));
    }
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
    }
}

RestorePage::RestorePage(PageHost& host, jobs::IHandheldLink& handheld)
    : m_host(host),
      m_handheld(handheld),
      m_pRestoreList(qobject_cast<QListWidget*>(host.Control(MainId::RestoreList))),
      m_pRestoreButton(qobject_cast<skin::CSkinButton*>(host.Control(MainId::Restore))),
      m_pAddButton(qobject_cast<skin::CSkinButton*>(host.Control(MainId::Add))),
      m_pDetails(qobject_cast<QLabel*>(host.Control(MainId::RestoreDetails))),
      m_pShowContacts(qobject_cast<QPushButton*>(host.Control(MainId::ShowContacts))) {
    if (m_pAddButton != nullptr)
        connect(m_pAddButton, &QAbstractButton::clicked, this, &RestorePage::OnAddFiles);
    if (m_pRestoreButton != nullptr)
        connect(m_pRestoreButton, &QAbstractButton::clicked, this, &RestorePage::OnRestore);
    if (m_pRestoreList != nullptr) {
        connect(m_pRestoreList, &QListWidget::itemSelectionChanged, this,
                &RestorePage::OnSelectionChanged);
    }
    if (m_pRestoreList != nullptr) {
        m_pRestoreList->setTextElideMode(Qt::ElideMiddle);
        m_pRestoreList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    SetUpExportAction();
    SetUpListActions();
    SetUpAddressBookActions();
}

int RestorePage::SelectedRow() const {
    if (m_pRestoreList == nullptr) {
        return -1;
    }
    const QList<QListWidgetItem*> selected = m_pRestoreList->selectedItems();
    return selected.isEmpty() ? -1 : m_pRestoreList->row(selected.front());
}

void RestorePage::Start(const QString& dataFolder) {
    m_strDataFolder = dataFolder;
    QSettings& profile = m_host.Profile();
    m_catalogue = kelvo::profile::LoadRestoreCatalogue(profile);
}

void RestorePage::SaveCatalogue() { kelvo::app::SaveCatalogue(m_host.Profile(), m_catalogue); }

int RestorePage::AddToCatalogue(const QString& path) {
    const CatalogueAddResult added = kelvo::app::AddToCatalogue(m_catalogue, path);
    if (!added.refilled || m_pRestoreList == nullptr) {
        return added.index;
    }
    const kelvo::app::RestoreList list = RestoreListOf(m_catalogue);
    ShowRestoreLines(m_pRestoreList, list.lines, m_catalogue, added.index);
    if (added.index >= 0 && added.index < m_pRestoreList->count() && m_pRestoreButton != nullptr) {
        m_pRestoreButton->setEnabled(true);
    }
    return added.index;
}

void RestorePage::AddBackup(const QString& path) {
    AddToCatalogue(path);
    SaveCatalogue();
}

bool RestorePage::OfferBackupFile(const QString& path) {
    // A path handed over by a second start is a file the user opened, taken
    // as Add... takes one: a vCard is imported, anything else is checked
    // first, and what is no backup file is refused with the reason.
    QString backup = path;
    if (IsVCardPath(path)) {
        backup = ImportIntoDataFolder(path);
        if (backup.isEmpty()) return false;
    } else if (const std::optional<QString> refusal = BackupFileRefusal(path)) {
        m_host.ShowMessage(resources::kTextInvalidFileCaption, true, *refusal, {}, {},
                           resources::kTextOk, false);
        return false;
    }
    const int index = AddToCatalogue(backup);
    if (index < 0) {
        return false;
    }
    SaveCatalogue();
    // A file already listed is chosen as well.
    if (m_pRestoreList != nullptr && index < m_pRestoreList->count()) {
        const QSignalBlocker blocker(m_pRestoreList);
        m_pRestoreList->setCurrentRow(index);
    }
    OnSelectionChanged();
    return true;
}

void RestorePage::FillList() {
    if (m_pRestoreList == nullptr) {
        return;
    }
    const kelvo::app::RestoreList list = RestoreListOf(m_catalogue);
    ShowRestoreLines(m_pRestoreList, list.lines, m_catalogue, list.selected);
    if (list.selected >= 0 && m_pRestoreButton != nullptr) {
        m_pRestoreButton->setEnabled(true);
    }
}

void RestorePage::Layout() {
    if (m_pRestoreList != nullptr) {
        m_pRestoreList->hide();
    }
    if (m_pAddButton != nullptr) {
        SetActionLook(*m_pAddButton, resources::kTextAddButton);
        m_pAddButton->hide();
    }
    FillList();
    ShowDetails();
}

void RestorePage::OnSelectionChanged() {
    if (m_pRestoreButton != nullptr) {
        m_pRestoreButton->setEnabled(SelectedRow() >= 0);
    }
    ShowDetails();
}

void RestorePage::OnAddFiles() {
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenBackups;
    // The data folder, not the backup page's location.
    request.initialFolder = m_strDataFolder;
    // vCards of other programs are taken too, as backup files made of them.
    request.filter = resources::LoadText(resources::kTextAddFilter);
    const FileDialogResult chosen = RunFileDialog(&m_host.Window(), request);
    if (!chosen) {
        return;
    }
    AddFiles(*chosen);
}

void RestorePage::AddFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        const QString backup = IsVCardPath(path) ? ImportIntoDataFolder(path) : path;
        if (!backup.isEmpty()) {
            AddToCatalogue(backup);  // a file that does not exist is left out
        }
    }
    SaveCatalogue();
    OnSelectionChanged();
}

void RestorePage::OnRestore() {
    if (!m_handheld.Connect()) {
        m_host.ShowNoDeviceBox();
        return;
    }
    const int row = SelectedRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_catalogue.size()) {
        return;
    }
    const QString path = m_catalogue[static_cast<std::size_t>(row)].path;

    const RestoreFileVerdict file = CheckFileForRestore(path);
    if (file.simCount > 0 && !m_handheld.SimCardUsable()) {
        // Without device contacts there is nothing left to restore.
        if (!m_host.AskSimWarning(file.deviceCount > 0)) {
            return;
        }
    }
    // A restore empties the handheld's stores before it reads the file, so a
    // damaged file is refused like one without contacts: nothing is sent.
    if (file.invalid) {
        m_host.ShowMessage(resources::kTextInvalidFileCaption, true,
                           resources::LoadText(resources::kTextInvalidFileLine), {}, {},
                           resources::kTextOk, false);
        return;
    }
    // A text changed inside a backup passes the whole-file check.
    if (RefuseChangedBackup(path)) {
        return;
    }
    // What the handheld holds now is saved first: the way back, and what the
    // question tells the user will be replaced. It is made in a folder of
    // the program's own and joins the data folder only after a yes, so a no
    // leaves nothing behind. The SIM entries are saved when the card can be
    // read.
    const bool simReady = m_handheld.SimCardUsable();
    // The handheld stays the window's from the copy to the restore's end,
    // so that no other program's job changes what the copy holds while the
    // question is open.
    const jobs::HandheldHold hold(m_handheld);
    std::optional<jobs::PendingSafetyCopy> pending = jobs::PendingSafetyCopy::Create();
    if (!pending) {
        ShowNotStarted(SafetyCopyOutcome::FolderNotWritable, QDir::tempPath());
        return;
    }
    const SafetyCopyRun copy = RunSafetyCopy(pending->path(), simReady);
    if (copy.outcome != SafetyCopyOutcome::Made) {
        if (copy.outcome == SafetyCopyOutcome::NotAsked ||
            copy.outcome == SafetyCopyOutcome::Cancelled) {
            // Refused before it began (busy, gone), or cancelled.
            m_host.ShowJobFailure(copy.job, kelvo::base::JobKind::Restore, QString());
        } else {
            ShowNotStarted(copy.outcome, PcPath(pending->folder()));
        }
        return;
    }

    // What will replace what, the file by the name the list gives it; the
    // page itself says what a restore does.
    const QString question =
        kelvo::outcome::RestoreQuestion({copy.counts.device, copy.counts.sim},
                                        {file.deviceCount, file.simCount}, DisplayName(path));
    if (m_host.ShowMessage(resources::kTextRestoreConfirmCaption, true, question,
                           resources::LoadText(resources::kTextRestoreCannotCancel), {},
                           resources::kTextRestoreButton, true) != IDOK) {
        return;
    }

    QDir().mkpath(m_strDataFolder);
    const QString safetyCopy = kelvo::profile::NewSafetyCopyPath(
        m_strDataFolder, resources::LoadText(resources::kTextSafetyCopyPrefix),
        QDateTime::currentDateTime());
    const SafetyCopyOutcome kept = pending->Keep(FsPath(safetyCopy));
    pending.reset();
    if (kept != SafetyCopyOutcome::Made) {
        ShowNotStarted(kept, m_strDataFolder);
        return;
    }
    KeepSafetyCopy(safetyCopy);

    // The copy is made: the restore does not make it again.
    kelvo::link::JobOutcome jobOutcome;
    const int result =
        m_host.RunProgress(resources::kTextRestoreProgressTitle, kelvo::link::JobMode::Restore,
                           QString(), path, true, simReady, &jobOutcome);
    if (result == IDOK) {
        // Where the contacts the handheld held are, by the name the list
        // gives them: restoring that undoes this restore.
        const QString undo = resources::LoadText(resources::kTextSafetyCopyUndo)
                                 .replace(QStringLiteral("%s"), DisplayName(safetyCopy));
        const QString odd = OddCountLine(m_handheld.ReadOddCount());
        const QString reset = resources::LoadText(resources::kTextResetDeviceLine);
        m_host.ShowMessage(resources::kTextRestoreCompleteCaption, false,
                           resources::LoadText(resources::kTextRestoreCompleteLine), undo,
                           odd.isEmpty() ? reset : reset + u' ' + odd, resources::kTextOk, false);
    } else {
        m_host.ShowJobFailure(jobOutcome, kelvo::base::JobKind::Restore, safetyCopy);
    }
}

RestorePage::SafetyCopyRun RestorePage::RunSafetyCopy(const std::filesystem::path& copy, bool sim) {
    // A backup of the handheld into the copy, as the backup's progress
    // window shows one: nothing is replaced yet, so it may be cancelled.
    const QString path = PcPath(copy);
    CProgressDialog progress(&m_host.Window());
    progress.Setup(resources::LoadText(resources::kTextRestoreProgressTitle),
                   kelvo::link::JobMode::Backup, QString(), path, true, sim);
    progress.SetOwnTexts(resources::LoadText(resources::kTextSavingFirst),
                         resources::LoadText(resources::kTextBackupProgressNotice));
    progress.SetSafetyCopyPath(path);
    progress.SetJob(m_handheld.SafetyCopyJob());
    const int result = progress.DoModal();
    // Read once the worker has ended (or been left behind); a worker left
    // behind still running has made no copy the page may rely on.
    SafetyCopyRun run;
    if (const auto job = progress.Progress()) {
        run.outcome = job->SafetyCopy();
        run.counts = job->SafetyCopyCounts();
        run.job = job->Outcome();
    }
    // A Cancel that came as the copy was done still means no.
    if (result != IDOK && run.outcome == SafetyCopyOutcome::Made)
        run.outcome = SafetyCopyOutcome::Cancelled;
    return run;
}

bool RestorePage::RefuseChangedBackup(const QString& path) {
    QSettings& profile = m_host.Profile();
    const kelvo::profile::BackupCheck record = kelvo::profile::CheckBackup(profile, path);
    if (record.state != kelvo::profile::BackupState::Changed) {
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    const QString line = record.written.isValid()
                             ? resources::LoadText(resources::kTextChanged)
                                   .arg(name, kelvo::profile::WrittenDate(record.written))
                             : resources::LoadText(resources::kTextChangedUndated).arg(name);
    CSkinMessageBox box(&m_host.Window());
    box.SetMessage(resources::LoadText(resources::kTextInvalidFileCaption), true, line,
                   resources::LoadText(resources::kTextRestoreAnyway), {},
                   resources::LoadText(resources::kTextYes), true);
    box.SetCancelAsDefault(resources::LoadText(resources::kTextNo));
    return box.DoModal() != IDOK;
}

void RestorePage::KeepSafetyCopy(const QString& path) {
    QSettings& profile = m_host.Profile();
    // The copies rotated out are gone from the disk, so the refill below
    // takes them out of the catalogue.
    kelvo::profile::KeepSafetyCopy(profile, path);
    // The list keeps the line the user chose selected.
    const int row = SelectedRow();
    const QString chosen = row >= 0 && static_cast<std::size_t>(row) < m_catalogue.size()
                               ? m_catalogue[static_cast<std::size_t>(row)].path
                               : QString();
    AddToCatalogue(path);  // also drops the files rotated out, which are gone
    SaveCatalogue();
    if (!chosen.isEmpty()) {
        for (std::size_t k = 0; k < m_catalogue.size(); ++k) {
            if (kelvo::app::SamePcPath(m_catalogue[k].path, chosen) && m_pRestoreList != nullptr) {
                const QSignalBlocker blocker(m_pRestoreList);
                m_pRestoreList->setCurrentRow(static_cast<int>(k));
            }
        }
    }
}

void RestorePage::ShowNotStarted(SafetyCopyOutcome outcome, const QString& folder) {
    QString reason;
    switch (outcome) {
        case SafetyCopyOutcome::FolderNotWritable:
            reason = resources::LoadText(resources::kTextFolderNotWritable)
                         .replace(QStringLiteral("%s"), QDir::cleanPath(folder));
            break;
        case SafetyCopyOutcome::NoRoom:
            reason = resources::LoadText(resources::kTextNoRoom)
                         .replace(QStringLiteral("%s"), QDir::cleanPath(folder));
            break;
        case SafetyCopyOutcome::HandheldFailed:
            reason = resources::LoadText(resources::kTextHandheldStopped);
            break;
        case SafetyCopyOutcome::NotWhole:
            reason = resources::LoadText(resources::kTextHandheldNotWhole);
            break;
        case SafetyCopyOutcome::Cancelled:
        case SafetyCopyOutcome::NotAsked:
        case SafetyCopyOutcome::Made:
            return;  // a window that went away, or nothing that failed
    }
    m_host.ShowMessage(resources::kTextNotStartedCaption, true,
                       resources::LoadText(resources::kTextNotStartedLine), reason, {},
                       resources::kTextOk, false);
}

}  // namespace kelvo::app
