#pragma once
// The desktop's secret store (the Secret Service through QtKeychain) for
// the address-book passwords the user asked to be remembered. Built without
// QtKeychain, or with no store running, nothing is kept and nothing found.

#include <QObject>
#include <QString>
#include <functional>

namespace kelvo::app {

class IPasswordStore {
public:
    virtual ~IPasswordStore() = default;
    // Calls `done` on `context`'s thread with the password kept for `key`,
    // or an empty one; later, or never when `context` is gone by then.
    virtual void Read(const QString& key, QObject* context,
                      std::function<void(const QString&)> done) = 0;
    virtual void Write(const QString& key, const QString& password) = 0;
    virtual void Forget(const QString& key) = 0;
};

// The store's key of a user's password on a server: "user@url".
QString PasswordKey(const QString& url, const QString& user);

// QtKeychain's, or one that keeps nothing when the program was built
// without it.
IPasswordStore& DesktopPasswordStore();

}  // namespace kelvo::app
