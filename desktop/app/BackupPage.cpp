// The backup page of the main window: what to back up, into which file, and
// the backup sequence with its questions and reports.

#include <kelvo/base/dialog_result.h>
#include <kelvo/link/job_progress.h>
#include <kelvo/profile/BackupRecords.h>
#include <kelvo/profile/Profile.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CSkinButton.h>

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>

#include "BackupPageRules.h"
#include "CMainDialog.h"
#include "MainDialogFileDialogs.h"

namespace kelvo::app {

using kelvo::base::IDOK;

namespace {

constexpr char kBackupFilter[] = "*.cvs";
constexpr char kBackupSuffix[] = "cvs";

}  // namespace

void CMainDialog::LayoutBackupPage(const MainLayout& /*layout*/) {
    // Computed once, at start-up; a run past midnight keeps the first day's name.
    m_strName = DefaultBackupName(QDate::currentDate());
    if (m_pNameEdit != nullptr) {
        m_pNameEdit->setText(m_strName);  // its change notification applies the enable rule
    }
    if (m_pChangeButton != nullptr) {
        SetActionLook(*m_pChangeButton, resources::kTextChangeButton);
    }
}

void CMainDialog::ApplyBackupEnableRule() {
    if (m_pBackupButton != nullptr) {
        m_pBackupButton->setEnabled(BackupEnabled(m_strName, m_bDevice, m_bSim));
    }
}

void CMainDialog::RepaintCheckBox(QWidget* checkBox) {
    // The skin under the box is drawn by the window, so repaint it there.
    if (checkBox != nullptr) {
        update(checkBox->geometry());
    }
}

void CMainDialog::OnDeviceCheck() {
    m_bDevice = !m_bDevice;
    RepaintCheckBox(m_pDeviceCheck);
    ApplyBackupEnableRule();
}

void CMainDialog::OnSimCheck() {
    m_bSim = !m_bSim;
    RepaintCheckBox(m_pSimCheck);
    ApplyBackupEnableRule();
}

void CMainDialog::OnNameChanged() {
    UpdateData(true);
    ApplyBackupEnableRule();
}

void CMainDialog::FocusNameEdit() {
    if (m_pNameEdit != nullptr) {
        m_pNameEdit->selectAll();
        m_pNameEdit->setFocus(Qt::OtherFocusReason);
    }
}

void CMainDialog::OnBackup() {
    UpdateData(true);
    const BackupTarget target = BackupTargetOf(m_strLocation, m_strName);

    const bool existed = TargetExists(target);
    if (existed && ShowMessage(resources::kTextOverwriteCaption, true,
                               resources::LoadText(resources::kTextOverwriteLine), {}, {},
                               resources::kTextOverwriteButton, true) != IDOK) {
        FocusNameEdit();
        return;
    }
    if (!PassesCreationTest(target, existed)) {
        ShowMessage(resources::kTextCreateFailCaption, true,
                    resources::LoadText(resources::kTextCreateFailLine), {}, {}, resources::kTextOk,
                    false);
        FocusNameEdit();
        return;
    }
    if (!m_handheld.Connect()) {
        ShowNoDeviceBox();
        return;
    }
    // Without device contacts to fall back on, a SIM that cannot be read
    // leaves nothing to back up.
    if (m_bSim && !m_handheld.SimCardUsable() && !AskSimWarning(m_bDevice)) {
        return;
    }

    // A failed or cancelled backup with the handheld still there ends silently.
    if (RunJob(resources::kTextBackupProgressTitle, kelvo::link::JobMode::Backup,
               target.displayName, target.path, m_bDevice, m_bSim)) {
        ShowMessage(resources::kTextBackupCompleteCaption, false,
                    resources::LoadText(resources::kTextBackupCompleteLine), {}, {},
                    resources::kTextOk, false);
        AddToCatalogue(target.path);
        SaveCatalogue();
        // Its size and digest, so that a later change to it can be told.
        QSettings profile = kelvo::profile::OpenProfile();
        kelvo::profile::RecordBackup(profile, target.path, QDateTime::currentDateTimeUtc());
    }
}

void CMainDialog::OnChangeLocation() {
    FileDialogRequest request;
    request.kind = FileDialogKind::SaveBackup;
    request.initialFolder = m_strLocation;
    request.initialName = ChooserInitialName(m_strName);
    request.filter = QLatin1String(kBackupFilter);
    request.defaultSuffix = QLatin1String(kBackupSuffix);
    const FileDialogResult chosen = RunFileDialog(this, request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    const ChosenBackupFile file = SplitChosenPath(chosen->front());
    m_strLocation = file.location;
    m_strName = file.name;
    if (m_pLocationEdit != nullptr) {
        m_pLocationEdit->setText(m_strLocation);
        m_pLocationEdit->setCursorPosition(0);
    }
    if (m_pNameEdit != nullptr) {
        m_pNameEdit->setText(m_strName);  // re-applies the enable rule
    }
}

}  // namespace kelvo::app
