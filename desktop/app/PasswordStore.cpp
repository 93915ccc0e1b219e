/*
 * Reads, writes and deletes remembered passwords through QtKeychain, or stands in with a store
 * that keeps nothing when built without it. The build picks one of the two classes, and
 * DesktopPasswordStore hands it out behind the common interface. Callers name an entry by the
 * string PasswordKey makes.
 */
#include "PasswordStore.h"

#include <QTimer>

#ifdef KELVO_HAVE_QTKEYCHAIN
#include <qt6keychain/keychain.h>

#include <QPointer>
#endif

namespace kelvo::app {
namespace {

// Entries are filed under this name; with another one, passwords saved earlier would no longer be
// found.
constexpr auto kService = "KelvoAssistant address books";

#ifdef KELVO_HAVE_QTKEYCHAIN
class KeychainStore final : public IPasswordStore {
public:
    void Read(const QString& key, QObject* context,
              std::function<void(const QString&)> done) override {
        auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kService));
        job->setAutoDelete(true);
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, context,
                         [job, done = std::move(done)](QKeychain::Job*) {
                             // Any error, a missing entry included, arrives as an empty password.
                             done(job->error() == QKeychain::NoError ? job->textData() : QString());
                         });
        job->start();
    }
    void Write(const QString& key, const QString& password) override {
        auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kService));
        job->setAutoDelete(true);
        job->setKey(key);
        job->setTextData(password);
        // Returns once the job is started; its outcome is not reported to the caller.
        job->start();
    }
    void Forget(const QString& key) override {
        auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kService));
        job->setAutoDelete(true);
        job->setKey(key);
        job->start();
    }
};
#endif

class NoStore final : public IPasswordStore {
public:
    void Read(const QString&, QObject* context, std::function<void(const QString&)> done) override {
        // The zero timer answers from the event loop, after Read has returned, as the keychain job
        // does.
        QTimer::singleShot(0, context, [done = std::move(done)] { done(QString()); });
    }
    void Write(const QString&, const QString&) override {}
    void Forget(const QString&) override {}
};

}  // namespace

// Both parts are joined as given, so a URL differing only by a final slash makes another key.
QString PasswordKey(const QString& url, const QString& user) {
    return user + QLatin1Char('@') + url;
}

IPasswordStore& DesktopPasswordStore() {
#ifdef KELVO_HAVE_QTKEYCHAIN
    static KeychainStore store;
#else
    static NoStore store;
#endif
    return store;
}

}  // namespace kelvo::app
