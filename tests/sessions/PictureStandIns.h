#pragma once
// What the pictures stand in for where the program reaches outside the
// handheld: an address-book server with a user's two books, a secret store
// that keeps passwords in memory, and a systemd user manager that has the
// automatic backup's unit disabled. None of them holds state that outlives
// the run.

#include <AddressBookServer.h>
#include <PasswordStore.h>

#include <QMap>
#include <QString>

namespace kelvo::sessions {

// Finds the books "Contacts" and "Family" of any login; takes no cards.
class PictureAddressBooks final : public app::IAddressBookServer {
public:
    std::optional<carddav::DavError> FindBooks(const app::ServerLogin& login,
                                               std::vector<carddav::BookInfo>& books) override;
    carddav::PushSummary Push(const app::ServerLogin& login, const carddav::BookInfo& book,
                              const contacts_export::ContactBook& contacts, bool removeGone,
                              const app::CardProgressFunction& progress,
                              const std::atomic<bool>& stop) override;
    app::PullResult Pull(const app::ServerLogin& login, const carddav::BookInfo& book,
                         const std::string& targetFile, const app::CardProgressFunction& progress,
                         const std::atomic<bool>& stop) override;
};

class MemoryPasswords final : public app::IPasswordStore {
public:
    void Read(const QString& key, QObject* context,
              std::function<void(const QString&)> done) override;
    void Write(const QString& key, const QString& password) override { m_kept[key] = password; }
    void Forget(const QString& key) override { m_kept.remove(key); }

private:
    QMap<QString, QString> m_kept;
};

// Writes a `systemctl` into `folder` that answers as a running user
// manager with the unit disabled, and puts `folder` first on PATH, so the
// backup page's tick box shows as a user with systemd sees it; false when
// it could not be written.
bool StandInSystemctl(const QString& folder);

}  // namespace kelvo::sessions
