/*
 * Replaces the outside services with fixed answers that need no network, secret store or systemd.
 * The address-book server lists two books and refuses transfers in both directions, passwords come
 * from a map through the event loop, and a small shell script placed first on PATH answers for
 * systemctl.
 */
#include "PictureStandIns.h"

#include <kelvo/carddav/url.h>

#include <QDir>
#include <QFile>
#include <QTimer>

namespace kelvo::sessions {

namespace {

// The parsed URL is used unchecked, so `url` must be one that ParseUrl accepts.
carddav::BookInfo Book(const char* url, const char* name) {
    carddav::BookInfo book;
    book.url = *carddav::ParseUrl(url);
    book.displayName = name;
    return book;
}

}  // namespace

std::optional<carddav::DavError> PictureAddressBooks::FindBooks(
    const app::ServerLogin&, std::vector<carddav::BookInfo>& books) {
    // Assignment replaces whatever the caller's list held, so repeated calls still give two books.
    books = {Book("https://dav.example.org/ada/contacts/", "Contacts"),
             Book("https://dav.example.org/ada/family/", "Family")};
    return std::nullopt;
}

carddav::PushSummary PictureAddressBooks::Push(const app::ServerLogin& login,
                                               const carddav::BookInfo&,
                                               const contacts_export::ContactBook&, bool,
                                               const app::CardProgressFunction&,
                                               const std::atomic<bool>&) {
    carddav::PushSummary summary;
    // The error carries the login's own URL, not the book's.
    summary.error = carddav::DavError{carddav::DavProblem::Refused, login.url, "not a real server"};
    return summary;
}

app::PullResult PictureAddressBooks::Pull(const app::ServerLogin& login, const carddav::BookInfo&,
                                          const std::string&, const app::CardProgressFunction&,
                                          const std::atomic<bool>&) {
    app::PullResult result;
    result.error = carddav::DavError{carddav::DavProblem::Refused, login.url, "not a real server"};
    return result;
}

void MemoryPasswords::Read(const QString& key, QObject* context,
                           std::function<void(const QString&)> done) {
    // The password is looked up now but delivered from the event loop, so a Write or Forget in
    // between does not change it. An unknown key gives an empty string, and `done` is not called
    // if `context` is destroyed first.
    QTimer::singleShot(0, context, [password = m_kept.value(key), done] { done(password); });
}

// The script goes through its arguments until one matches, so options before the verb do no harm:
// `--user is-enabled x` prints "disabled" and exits 1. Other verbs print nothing and exit 1.
bool StandInSystemctl(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    QFile script(QDir(folder).filePath(QStringLiteral("systemctl")));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // The answers of systemd's own systemctl: `show` prints the property,
    // `is-enabled` the state and exits 1 for a disabled unit.
    script.write(
        "#!/bin/sh\n"
        "for a in \"$@\"; do case $a in\n"
        "  show) echo Version=252; exit 0;;\n"
        "  is-enabled) echo disabled; exit 1;;\n"
        "esac; done\n"
        "exit 1\n");
    // Closed before use, since Linux refuses to execute a file that is still open for writing.
    script.close();
    if (!script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner))
        return false;
    // "/usr/bin" becomes "folder:/usr/bin". An empty PATH gets no colon, because an empty entry
    // would mean the current directory. The change holds for the whole process and the children it
    // starts later.
    const QByteArray path = qgetenv("PATH");
    return qputenv("PATH", QFile::encodeName(folder) + (path.isEmpty() ? "" : ":" + path));
}

}  // namespace kelvo::sessions
