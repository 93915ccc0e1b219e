#pragma once
// A user of the session's own: a fresh home with its settings, data and
// runtime folders, the handheld socket inside it and English texts. Made
// in main() before the QApplication, so that the program's profile, data
// folder and single-copy lock never touch the real user's.

#include <QString>
#include <QTemporaryDir>

namespace kelvo::sessions {

class SessionHome {
public:
    SessionHome();
    SessionHome(const SessionHome&) = delete;
    SessionHome& operator=(const SessionHome&) = delete;

    bool IsValid() const { return m_valid; }
    // Empties the settings, data and scratch folders again, as if the user
    // had never run the program; false when something could not be removed.
    bool Reset();
    QString Root() const { return m_root.path(); }
    QString ConfigFolder() const { return Root() + QStringLiteral("/config"); }
    QString DataFolder() const { return Root() + QStringLiteral("/data"); }
    QString RuntimeFolder() const { return Root() + QStringLiteral("/runtime"); }
    // Where the emulated handheld serves and the program looks for it.
    QString Socket() const { return RuntimeFolder() + QStringLiteral("/handheld.sock"); }
    // A folder for the session's own files (handheld folders, foreign files).
    QString Scratch() const { return Root() + QStringLiteral("/scratch"); }

private:
    QTemporaryDir m_root;
    bool m_valid = false;
};

// The one home of this test process (made on first use).
SessionHome& Home();

}  // namespace kelvo::sessions
