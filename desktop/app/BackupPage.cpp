/*
 * Runs the backup page: which contacts to save, under what name and where, and the tick box for
 * the automatic backup. The choices live twice, in the controls and in the m_b and m_str fields,
 * and UpdateData copies them one way or the other. Changes to the name or the two contact boxes
 * end in ApplyEnableRule, which decides whether the backup button can be pressed. OnBackup takes
 * the fields through a row of checks before the host runs the job. The automatic backup stands
 * apart: its state is read from the switch and not kept in step by UpdateData.
 */
#include "BackupPage.h"

#include <kelvo/base/dialog_result.h>
#include <kelvo/files/contacts_files.h>
#include <kelvo/link/job_progress.h>
#include <kelvo/profile/BackupRecords.h>
#include <kelvo/profile/FilePath.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CSkinButton.h>

#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QScopeGuard>

#include "BackupPageRules.h"
#include "DialogControls.h"
#include "MainDialogFileDialogs.h"
#include "MainDialogLayout.h"
#include "PageHost.h"

namespace kelvo::app {

namespace {

// The filter is a pattern, the suffix the bare letters without a dot.
constexpr char kBackupFilter[] = "*.cvs";
constexpr char kBackupSuffix[] = "cvs";
const QColor kDisabledTextColour(120, 120, 120);

}  // namespace

// The casts give null for a control that is missing or of another type, so the members are tested
// before use throughout. The host, the handheld and the switch are held by reference and have to
// outlive the page.
BackupPage::BackupPage(PageHost& host, jobs::IHandheldLink& handheld, IAutoBackupSwitch& autoBackup)
    : m_host(host),
      m_handheld(handheld),
      m_autoBackup(autoBackup),
      m_pDeviceCheck(qobject_cast<QCheckBox*>(host.Control(MainId::DeviceCheck))),
      m_pSimCheck(qobject_cast<QCheckBox*>(host.Control(MainId::SimCheck))),
      m_pAutoBackupCheck(qobject_cast<QCheckBox*>(host.Control(MainId::AutoBackupCheck))),
      m_pNameEdit(qobject_cast<QLineEdit*>(host.Control(MainId::NameEdit))),
      m_pLocationEdit(qobject_cast<QLineEdit*>(host.Control(MainId::LocationEdit))),
      m_pChangeButton(qobject_cast<skin::CSkinButton*>(host.Control(MainId::Change))),
      m_pBackupButton(qobject_cast<skin::CSkinButton*>(host.Control(MainId::Backup))) {
    // Connecting with this as the context ends the connection when the page is destroyed.
    const auto onClick = [this](QAbstractButton* button, void (BackupPage::*handler)()) {
        if (button != nullptr) connect(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(m_pBackupButton, &BackupPage::OnBackup);
    onClick(m_pChangeButton, &BackupPage::OnChangeLocation);
    onClick(m_pDeviceCheck, &BackupPage::OnDeviceCheck);
    onClick(m_pSimCheck, &BackupPage::OnSimCheck);
    if (m_pNameEdit != nullptr)
        connect(m_pNameEdit, &QLineEdit::textChanged, this, &BackupPage::OnNameChanged);
    if (m_pAutoBackupCheck != nullptr) {
        // Until it has been read, the automatic backup cannot be switched.
        m_pAutoBackupCheck->setEnabled(false);
        connect(m_pAutoBackupCheck, &QAbstractButton::clicked, this,
                &BackupPage::OnAutoBackupCheck);
    }
}

// Shows the fields' starting values in the controls, then puts the data folder in as the location.
void BackupPage::Start(const QString& dataFolder) {
    UpdateData(false);
    // Has to come after UpdateData(false): setting the name there can call OnNameChanged, which
    // reads the location field back and would replace the folder with the field's old text.
    m_strLocation = dataFolder;
    if (m_pLocationEdit != nullptr) {
        m_pLocationEdit->setText(m_strLocation);
        m_pLocationEdit->setCursorPosition(0);  // show where the path begins
    }
}

// True copies the controls into the fields, false the fields into the controls. A missing control
// leaves its field as it was. Setting the name can notify OnNameChanged, which calls this again
// with true; that inner call sets no control, so it ends there.
void BackupPage::UpdateData(bool saveAndValidate) {
    if (saveAndValidate) {
        if (m_pDeviceCheck != nullptr) m_bDevice = m_pDeviceCheck->isChecked();
        if (m_pSimCheck != nullptr) m_bSim = m_pSimCheck->isChecked();
        if (m_pNameEdit != nullptr) m_strName = m_pNameEdit->text();
        if (m_pLocationEdit != nullptr) m_strLocation = m_pLocationEdit->text();
        return;
    }
    if (m_pDeviceCheck != nullptr) m_pDeviceCheck->setChecked(m_bDevice);
    if (m_pSimCheck != nullptr) m_pSimCheck->setChecked(m_bSim);
    if (m_pNameEdit != nullptr) m_pNameEdit->setText(m_strName);
    if (m_pLocationEdit != nullptr) m_pLocationEdit->setText(m_strLocation);
}

void BackupPage::Layout() {
    // Computed once, at start-up; a run past midnight keeps the first day's name.
    m_strName = DefaultBackupName(QDate::currentDate());
    if (m_pNameEdit != nullptr) {
        m_pNameEdit->setText(m_strName);  // its change notification applies the enable rule
    }
    if (m_pChangeButton != nullptr) {
        SetActionLook(*m_pChangeButton, resources::kTextChangeButton);
    }
    if (m_pAutoBackupCheck != nullptr) {
        // The only tick box that is ever disabled shows it in its text too.
        QPalette palette = m_pAutoBackupCheck->palette();
        // Both roles are set because styles differ in which of them they paint a tick box's text
        // with.
        palette.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledTextColour);
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabledTextColour);
        m_pAutoBackupCheck->setPalette(palette);
    }
}

// Goes by the fields and not the controls, so callers have to bring the fields up to date first.
void BackupPage::ApplyEnableRule() {
    if (m_pBackupButton != nullptr) {
        m_pBackupButton->setEnabled(BackupEnabled(m_strName, m_bDevice, m_bSim));
    }
}

void BackupPage::RepaintCheckBox(QWidget* checkBox) {
    // The skin under the box is drawn by the window, so repaint it there.
    if (checkBox != nullptr) {
        // geometry() is in the coordinates of the box's parent, so this repaints the right place
        // only for boxes placed directly in the window.
        m_host.Window().update(checkBox->geometry());
    }
}

void BackupPage::OnDeviceCheck() {
    // Flipped rather than read from the box, which is right as long as field and box agreed before
    // the click; UpdateData sees to that.
    m_bDevice = !m_bDevice;
    RepaintCheckBox(m_pDeviceCheck);
    ApplyEnableRule();
}

void BackupPage::OnSimCheck() {
    m_bSim = !m_bSim;
    RepaintCheckBox(m_pSimCheck);
    ApplyEnableRule();
}

void BackupPage::OnNameChanged() {
    UpdateData(true);
    ApplyEnableRule();
}

// Selects the whole name, so that the user's next typing replaces it.
void BackupPage::FocusNameEdit() {
    if (m_pNameEdit != nullptr) {
        m_pNameEdit->selectAll();
        m_pNameEdit->setFocus(Qt::OtherFocusReason);
    }
}

// Each check can end the attempt before the job starts: handheld, existing file, creation test,
// SIM. Where the name or place is at fault the user is sent back to the name field.
void BackupPage::OnBackup() {
    UpdateData(true);
    // Worked out once, so that the checks, the job and the record all speak of the same path.
    const BackupTarget target = BackupTargetOf(m_strLocation, m_strName);

    // Nobody is asked to replace a file for a backup that cannot happen.
    if (!m_handheld.Connect()) {
        m_host.ShowNoDeviceBox();
        return;
    }
    // Kept in a variable because the creation test below also needs to know whether the file was
    // there before it.
    const bool existed = TargetExists(target);
    if (existed && !m_host.AskSafely(resources::kTextOverwriteCaption,
                                     resources::LoadText(resources::kTextOverwriteNamed)
                                         .arg(QFileInfo(target.path).fileName()),
                                     {}, resources::kTextOverwriteButton, resources::kTextCancel)) {
        FocusNameEdit();
        return;
    }
    // Tried before the job, so that a folder that cannot be written to is reported at once and not
    // after the handheld has begun.
    if (!PassesCreationTest(target, existed)) {
        m_host.ShowMessage(resources::kTextCreateFailCaption, true,
                           resources::LoadText(resources::kTextCreateFailLine), {}, {},
                           resources::kTextOk, false);
        FocusNameEdit();
        return;
    }
    // Without device contacts to fall back on, a SIM that cannot be read
    // leaves nothing to back up.
    if (m_bSim && !m_handheld.SimCardUsable() && !m_host.AskSimWarning(m_bDevice)) {
        return;
    }

    // A failed or cancelled backup with the handheld still there ends silently.
    if (m_host.RunJob(resources::kTextBackupProgressTitle, kelvo::link::JobMode::Backup,
                      target.displayName, target.path, m_bDevice, m_bSim)) {
        // Texts the file could not hold were cut by the handheld; whose is
        // read from the file.
        const std::uint32_t cut = m_handheld.ReadCutTexts();
        // The file is searched for contacts only if something was cut; with a count of 0 the list
        // of names is empty.
        const QString cutLine = resources::CutTextsText(
            cut,
            cut == 0 ? std::string() : files::ContactsAtTheLimit(profile::FsPath(target.path)));
        m_host.ShowMessage(resources::kTextBackupCompleteCaption, false,
                           resources::LoadText(resources::kTextBackupCompleteLine), cutLine, {},
                           resources::kTextOk, false);
        // Directly connected slots run inside this emit, so they are done before the backup is
        // recorded below.
        emit BackupWritten(target.path);
        // Its size and digest, so that a later change to it can be told.
        kelvo::profile::RecordBackup(m_host.Profile(), target.path,
                                     QDateTime::currentDateTimeUtc());
    }
}

// Only picks a folder and a name; the file itself is written later by OnBackup.
void BackupPage::OnChangeLocation() {
    FileDialogRequest request;
    request.kind = FileDialogKind::SaveBackup;
    request.initialFolder = m_strLocation;
    request.initialName = ChooserInitialName(m_strName);
    request.filter = QLatin1String(kBackupFilter);
    request.defaultSuffix = QLatin1String(kBackupSuffix);
    const FileDialogResult chosen = RunFileDialog(&m_host.Window(), request);
    // No result and an empty list both leave the location and name as they were.
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    const ChosenBackupFile file = SplitChosenPath(chosen->front());
    m_strLocation = file.location;
    m_strName = file.name;
    // The location goes into its field before the name does: changing the name calls
    // OnNameChanged, which reads the location back from the field and would otherwise bring back
    // the old folder.
    if (m_pLocationEdit != nullptr) {
        m_pLocationEdit->setText(m_strLocation);
        m_pLocationEdit->setCursorPosition(0);
    }
    if (m_pNameEdit != nullptr) {
        m_pNameEdit->setText(m_strName);  // re-applies the enable rule
    }
}

// Read anew each time this is called, since the unit can also be switched outside the program.
void BackupPage::Opened() { ShowAutoBackup(m_autoBackup.Read()); }

void BackupPage::ShowAutoBackup(AutoBackupState state) {
    m_autoBackupState = std::move(state);
    if (m_pAutoBackupCheck == nullptr) return;
    // setChecked does not send clicked, so showing the state does not switch anything.
    m_pAutoBackupCheck->setChecked(m_autoBackupState.on);
    m_pAutoBackupCheck->setEnabled(m_autoBackupState.available);
    // Why it cannot be ticked, for the pointer and for assistive technologies.
    const QString why = m_autoBackupState.available
                            ? QString()
                            : resources::LoadText(resources::kTextAutoBackupUnavailable)
                                  .arg(QString::fromStdString(m_autoBackupState.reason));
    // When the box can be used, the empty text clears a reason shown earlier.
    m_pAutoBackupCheck->setToolTip(why);
    m_pAutoBackupCheck->setAccessibleDescription(why);
    RepaintCheckBox(m_pAutoBackupCheck);
}

// The box has already changed when the click arrives, so wanted is its new state. If the switch
// fails, the reading at the end sets the box back to what really holds.
void BackupPage::OnAutoBackupCheck(bool wanted) {
    std::optional<std::string> failure;
    {
        // The inner block ends before any message is shown, so the wait cursor is gone by then;
        // the guard restores it even if Switch throws.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        failure = m_autoBackup.Switch(wanted);
    }
    if (failure) {
        m_host.ShowMessage(resources::kTextNotCompletedCaption, true,
                           resources::LoadText(wanted ? resources::kTextAutoBackupNotOn
                                                      : resources::kTextAutoBackupNotOff),
                           QString::fromStdString(*failure), {}, resources::kTextOk, false);
    }
    // Shown as systemd has it now, whatever the switch did.
    ShowAutoBackup(m_autoBackup.Read());
}

}  // namespace kelvo::app
