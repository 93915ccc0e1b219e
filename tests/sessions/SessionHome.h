#pragma once
// A user of the session's own: a fresh home with its settings, data and
// runtime folders, the handheld socket inside it and English texts. Made
// in main() before the QApplication, so that the program's profile, data
// folder and single-copy lock never touch the real user's.

#include <kelvo/testing/private_home.h>

#include <QString>
#include <filesystem>

namespace kelvo::sessions {

class SessionHome {
public:
    // A new folder under the temporary folder; or `root`, emptied first,
    // when one is given (the same paths in every run). Removed again with
    // the object.
    explicit SessionHome(const QString& root = {});
    ~SessionHome();
    SessionHome(const SessionHome&) = delete;
    SessionHome& operator=(const SessionHome&) = delete;

    bool IsValid() const { return m_valid; }
    // Empties the settings, data and scratch folders again, as if the user
    // had never run the program; false when something could not be removed.
    bool Reset();

    QString ConfigFolder() const { return Folder(Folders().Config()); }
    QString DataFolder() const { return Folder(Folders().Data()); }
    QString CacheFolder() const { return Folder(Folders().Cache()); }
    QString RuntimeFolder() const { return Folder(Folders().Runtime()); }
    // Where the emulated handheld serves and the program looks for it.
    QString Socket() const { return RuntimeFolder() + QStringLiteral("/handheld.sock"); }
    // A folder for the session's own files (handheld folders, foreign files).
    QString Scratch() const { return m_root + QStringLiteral("/scratch"); }

private:
    kelvo::testing::PrivateHome Folders() const { return {m_root.toStdString()}; }
    static QString Folder(const std::filesystem::path& path) {
        return QString::fromStdString(path.string());
    }

    QString m_root;
    bool m_valid = false;
};

// Before the first Home(): make the home in this folder.
void UseHomeAt(const QString& root);

// The one home of this test process (made on first use).
SessionHome& Home();

}  // namespace kelvo::sessions
