#pragma once
// Steps a user takes again and again, made of UserActions: a backup from
// the backup page, a restore of a catalogue line from the restore page.
// Each returns false (with the reason in `why`) when a control it needed
// could not be used; what the program then showed is for the caller to
// judge from the session's boxes and the handheld.

#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <functional>

namespace kelvo::app {
class CMainDialog;
}  // namespace kelvo::app
namespace kelvo::app {
class CProgressDialog;
}  // namespace kelvo::app

namespace kelvo::sessions {

struct BackupChoice {
    bool device = true;
    bool sim = false;
    QString name;  // typed into the name edit, without ".cvs"
};

// Chooses what to back up and types the name, on the backup page.
bool ChooseBackup(app::CMainDialog& window, const BackupChoice& choice, QString* why);

// Chooses what to back up and the name, then presses "Backup". The file
// the backup is meant to write is returned in `path`.
bool BackUp(app::CMainDialog& window, const BackupChoice& choice, QString* path, QString* why);

// Selects line `row` of the restore page's list and presses "Restore".
bool Restore(app::CMainDialog& window, int row, QString* why);

// Checks the operator with this key on the network page and presses "Set".
bool SetOperator(app::CMainDialog& window, const QString& key, QString* why);

class EmulatedHandheld;

// The agent's "counted, now writing" value of its job flag.
inline constexpr quint32 kFlagRunning = 1;

// Keeps "\Windows\BackupContacts.cvs" busy, so that an agent that has
// counted the contacts waits for its output file: time for the user to act.
bool HoldBackupFile(const EmulatedHandheld& phone);

// Calls `act` once, with the progress dialog, as soon as that dialog is shown
// while the agent's "BackupFlag" says it is at work; stops watching when
// destroyed or when it has acted.
class OnceTheBackupRuns {
public:
    OnceTheBackupRuns(const EmulatedHandheld& phone,
                      std::function<void(app::CProgressDialog&)> act);
    OnceTheBackupRuns(const OnceTheBackupRuns&) = delete;
    OnceTheBackupRuns& operator=(const OnceTheBackupRuns&) = delete;

private:
    QTimer m_watch;
};

}  // namespace kelvo::sessions
