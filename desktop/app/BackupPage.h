#pragma once
// The backup page of the main window: what to back up (device contacts,
// SIM entries), into which file, and the backup with its questions and
// reports. A backup written is recorded (size, digest) and announced with
// BackupWritten, so that the restore page lists it. Its tick box switches
// the automatic backup (IAutoBackupSwitch) and shows it as it is each time
// the page opens.

#include <kelvo/jobs/handheld_link.h>

#include <QObject>
#include <QString>

#include "AutoBackupSwitch.h"

class QCheckBox;
class QLineEdit;
class QWidget;
namespace kelvo::skin {
class CSkinButton;
}

namespace kelvo::app {

class PageHost;

class BackupPage : public QObject {
    Q_OBJECT

public:
    BackupPage(PageHost& host, jobs::IHandheldLink& handheld, IAutoBackupSwitch& autoBackup);

    // The page's state as its controls show it.
    const QString& Name() const { return m_strName; }
    const QString& Location() const { return m_strLocation; }
    bool DeviceChosen() const { return m_bDevice; }
    bool SimChosen() const { return m_bSim; }

    // At start-up: the backups go into the data folder, under today's name.
    void Start(const QString& dataFolder);
    void Layout();
    // The page is shown: the automatic backup is read as it is now.
    void Opened();

signals:
    void BackupWritten(const QString& path);

private:
    void UpdateData(bool saveAndValidate);
    void OnBackup();
    void OnChangeLocation();
    void OnDeviceCheck();
    void OnSimCheck();
    void OnNameChanged();
    void OnAutoBackupCheck(bool wanted);
    void ShowAutoBackup(AutoBackupState state);
    void ApplyEnableRule();
    void RepaintCheckBox(QWidget* checkBox);
    void FocusNameEdit();

    PageHost& m_host;
    jobs::IHandheldLink& m_handheld;
    IAutoBackupSwitch& m_autoBackup;
    QCheckBox* m_pDeviceCheck = nullptr;           // 1010
    QCheckBox* m_pSimCheck = nullptr;              // 1011
    QCheckBox* m_pAutoBackupCheck = nullptr;       // 1012
    QLineEdit* m_pNameEdit = nullptr;              // 1016
    QLineEdit* m_pLocationEdit = nullptr;          // 1017
    skin::CSkinButton* m_pChangeButton = nullptr;  // 1018
    skin::CSkinButton* m_pBackupButton = nullptr;  // 1019

    bool m_bDevice = true;
    bool m_bSim = false;
    QString m_strName;
    QString m_strLocation;
    AutoBackupState m_autoBackupState;
};

}  // namespace kelvo::app
