#pragma once
// Steps a user takes again and again, made of UserActions: a backup from
// the backup page, a restore of a catalogue line from the restore page.
// Each returns false (with the reason in `why`) when a control it needed
// could not be used; what the program then showed is for the caller to
// judge from the session's boxes and the handheld.

#include <QString>

class CMainDialog;

namespace kelvo::sessions {

struct BackupChoice {
    bool device = true;
    bool sim = false;
    QString name;  // typed into the name edit, without ".cvs"
};

// Chooses what to back up and types the name, on the backup page.
bool ChooseBackup(CMainDialog& window, const BackupChoice& choice, QString* why);

// Chooses what to back up and the name, then presses "Backup". The file
// the backup is meant to write is returned in `path`.
bool BackUp(CMainDialog& window, const BackupChoice& choice, QString* path, QString* why);

// Selects line `row` of the restore page's list and presses "Restore".
bool Restore(CMainDialog& window, int row, QString* why);

// Checks the operator with this key on the network page and presses "Set".
bool SetOperator(CMainDialog& window, const QString& key, QString* why);

}  // namespace kelvo::sessions
