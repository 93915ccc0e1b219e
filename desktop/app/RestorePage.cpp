// The restore page of the main window: the backup catalogue in its list,
// "Add...", and the restore sequence with its questions and reports.

#include <kelvo/base/dialog_result.h>
#include <kelvo/link/job_progress.h>
#include <kelvo/profile/BackupRecords.h>
#include <kelvo/profile/Profile.h>
#include <kelvo/profile/SafetyCopies.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CSkinButton.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QSettings>
#include <QSignalBlocker>

#include "CMainDialog.h"
#include "CSkinMessageBox.h"
#include "ContactsFileRules.h"
#include "MainDialogFileDialogs.h"
#include "RestorePageRules.h"

namespace kelvo::app {

using kelvo::base::IDOK;
using kelvo::link::SafetyCopyOutcome;
using kelvo::profile::OpenProfile;

namespace {

int SelectedRow(const QListWidget* list) {
    if (list == nullptr) {
        return -1;
    }
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

// Shows the lines, each with its file's whole path as tooltip; selects
// `row` when it is one of them.
void ShowRestoreLines(QListWidget* list, const QStringList& lines, const Catalogue& catalogue,
                      int row) {
    // Programmatic changes are not the user's selection changes.
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItems(lines);
    for (int k = 0; k < list->count() && static_cast<std::size_t>(k) < catalogue.size(); ++k) {
        list->item(k)->setToolTip(
            QDir::toNativeSeparators(catalogue[static_cast<std::size_t>(k)].path));
    }
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
    }
}

}  // namespace

void CMainDialog::LoadCatalogue() {
    QSettings profile = OpenProfile();
    m_catalogue = kelvo::app::LoadCatalogue(profile);
    // Safety copies `kelvo restore` made are offered here too.
    for (const QString& copy : kelvo::profile::RecordedSafetyCopies(profile)) {
        kelvo::app::AddToCatalogue(m_catalogue, copy);
    }
}

void CMainDialog::SaveCatalogue() {
    QSettings profile = OpenProfile();
    kelvo::app::SaveCatalogue(profile, m_catalogue);
}

int CMainDialog::AddToCatalogue(const QString& path) {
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

bool CMainDialog::OfferBackupFile(const QString& path, bool showPage) {
    const int index = AddToCatalogue(path);
    if (index < 0) {
        return false;
    }
    SaveCatalogue();
    // A file already listed is chosen as well.
    if (m_pRestoreList != nullptr && index < m_pRestoreList->count()) {
        const QSignalBlocker blocker(m_pRestoreList);
        m_pRestoreList->setCurrentRow(index);
    }
    OnRestoreSelectionChanged();
    if (showPage) {
        SwitchPage(PageRestore);
    }
    return true;
}

void CMainDialog::FillRestoreList() {
    if (m_pRestoreList == nullptr) {
        return;
    }
    const kelvo::app::RestoreList list = RestoreListOf(m_catalogue);
    ShowRestoreLines(m_pRestoreList, list.lines, m_catalogue, list.selected);
    if (list.selected >= 0 && m_pRestoreButton != nullptr) {
        m_pRestoreButton->setEnabled(true);
    }
}

void CMainDialog::LayoutRestorePage(const MainLayout& /*layout*/) {
    if (m_pRestoreList != nullptr) {
        m_pRestoreList->hide();
    }
    if (m_pAddButton != nullptr) {
        SetActionLook(*m_pAddButton, resources::kTextAddButton);
        m_pAddButton->hide();
    }
}

void CMainDialog::OnRestoreSelectionChanged() {
    if (m_pRestoreButton != nullptr) {
        m_pRestoreButton->setEnabled(SelectedRow(m_pRestoreList) >= 0);
    }
}

void CMainDialog::OnAddFiles() {
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenBackups;
    // The data folder, not the backup page's location.
    request.initialFolder = m_strAppFolder;
    // vCards of other programs are taken too, as backup files made of them.
    request.filter = resources::LoadText(resources::kTextAddFilter);
    const FileDialogResult chosen = RunFileDialog(this, request);
    if (!chosen) {
        return;
    }
    for (const QString& path : *chosen) {
        const QString backup = IsVCardPath(path) ? ImportIntoDataFolder(path) : path;
        if (!backup.isEmpty()) {
            AddToCatalogue(backup);  // a file that does not exist is left out
        }
    }
    SaveCatalogue();
    OnRestoreSelectionChanged();
}

void CMainDialog::OnRestore() {
    if (!m_handheld.Connect()) {
        ShowNoDeviceBox();
        return;
    }
    const int row = SelectedRow(m_pRestoreList);
    if (row < 0 || static_cast<std::size_t>(row) >= m_catalogue.size()) {
        return;
    }
    const QString path = m_catalogue[static_cast<std::size_t>(row)].path;

    const RestoreFileVerdict file = CheckFileForRestore(path);
    if (file.simCount > 0 && !m_handheld.SimCardUsable()) {
        // Without device contacts there is nothing left to restore.
        if (!AskSimWarning(file.deviceCount > 0)) {
            return;
        }
    }
    // A restore empties the handheld's stores before it reads the file, so a
    // damaged file is refused like one without contacts: nothing is sent.
    if (file.invalid) {
        ShowMessage(resources::kTextInvalidFileCaption, true,
                    resources::LoadText(resources::kTextInvalidFileLine), {}, {},
                    resources::kTextOk, false);
        return;
    }
    // A text changed inside a backup passes the whole-file check.
    if (RefuseChangedBackup(path)) {
        return;
    }
    if (ShowMessage(resources::kTextRestoreConfirmCaption, true,
                    resources::LoadText(resources::kTextRestoreDescription),
                    resources::LoadText(resources::kTextRestoreCannotCancel),
                    resources::LoadText(resources::kTextRestoreConfirmCaption),
                    resources::kTextRestoreButton, true) != IDOK) {
        return;
    }

    // What the handheld holds now is saved first: the way back. The SIM
    // entries are saved when the card can be read.
    const bool simReady = m_handheld.SimCardUsable();
    const QString safetyCopy = kelvo::profile::NewSafetyCopyPath(
        m_strAppFolder, resources::LoadText(resources::kTextSafetyCopyPrefix),
        QDateTime::currentDateTime());
    SafetyCopyOutcome outcome = SafetyCopyOutcome::NotAsked;
    kelvo::link::JobOutcome jobOutcome;
    const int result =
        RunProgress(resources::kTextRestoreProgressTitle, kelvo::link::JobMode::Restore, QString(),
                    path, true, simReady, safetyCopy, &outcome, &jobOutcome);
    if (outcome == SafetyCopyOutcome::Made) {
        KeepSafetyCopy(safetyCopy);
    } else if (outcome != SafetyCopyOutcome::NotAsked) {
        ShowRestoreNotStarted(outcome);
        return;
    }

    if (result == IDOK) {
        ShowMessage(resources::kTextRestoreCompleteCaption, false,
                    resources::LoadText(resources::kTextRestoreCompleteLine),
                    resources::LoadText(resources::kTextResetDeviceLine),
                    OddCountLine(m_handheld.ReadOddCount()), resources::kTextOk, false);
    } else {
        ShowJobFailure(jobOutcome, kelvo::base::JobKind::Restore,
                       outcome == SafetyCopyOutcome::Made ? safetyCopy : QString());
    }
}

bool CMainDialog::RefuseChangedBackup(const QString& path) {
    QSettings profile = OpenProfile();
    const kelvo::profile::BackupCheck record = kelvo::profile::CheckBackup(profile, path);
    if (record.state != kelvo::profile::BackupState::Changed) {
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    const QString line = record.written.isValid()
                             ? resources::LoadText(resources::kTextChanged)
                                   .arg(name, kelvo::profile::WrittenDate(record.written))
                             : resources::LoadText(resources::kTextChangedUndated).arg(name);
    CSkinMessageBox box(this);
    box.SetMessage(resources::LoadText(resources::kTextInvalidFileCaption), true, line,
                   resources::LoadText(resources::kTextRestoreAnyway), {},
                   resources::LoadText(resources::kTextYes), true);
    box.SetCancelAsDefault(resources::LoadText(resources::kTextNo));
    return box.DoModal() != IDOK;
}

void CMainDialog::KeepSafetyCopy(const QString& path) {
    QSettings profile = OpenProfile();
    // The copies rotated out are gone from the disk, so the refill below
    // takes them out of the catalogue.
    kelvo::profile::KeepSafetyCopy(profile, path);
    // The list keeps the line the user chose selected.
    const int row = SelectedRow(m_pRestoreList);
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

void CMainDialog::ShowRestoreNotStarted(SafetyCopyOutcome outcome) {
    QString reason;
    switch (outcome) {
        case SafetyCopyOutcome::FolderNotWritable:
            reason = resources::LoadText(resources::kTextFolderNotWritable)
                         .replace(QStringLiteral("%s"), QDir::cleanPath(m_strAppFolder));
            break;
        case SafetyCopyOutcome::NoRoom:
            reason = resources::LoadText(resources::kTextNoRoom)
                         .replace(QStringLiteral("%s"), QDir::cleanPath(m_strAppFolder));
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
    ShowMessage(resources::kTextNotStartedCaption, true,
                resources::LoadText(resources::kTextNotStartedLine), reason, {}, resources::kTextOk,
                false);
}

}  // namespace kelvo::app
