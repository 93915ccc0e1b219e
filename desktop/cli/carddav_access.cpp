/*
 * Turns the server flags into a URL and the access to it, and gives the address-book runs their
 * shared error lines, sync records and card progress. OpenServer settles the credentials in a
 * fixed order: a password file, then ~/.netrc, then a question on the terminal, which is asked
 * only when a user is known. The functions that return int say their failure themselves, so a
 * caller only has to pass a nonzero code on.
 */
#include "carddav_access.h"

#include <fcntl.h>
#include <kelvo/carddav/netrc.h>
#include <kelvo/outcome/dav_text.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>
#include <termios.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "console.h"
#include "exit_codes.h"

namespace kelvo::cli {
namespace {

// For a file that may well be absent: the reason is dropped and the caller goes on without it.
bool ReadWhole(const std::string& path, std::string& text) {
    std::string why;
    return ReadWholeFile(path, text, why);
}

// Takes the whole text when it has no newline, and drops the carriage return of a CRLF file:
// "abc\r\n" gives "abc".
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Asks on the terminal itself, with echo off, so that the password is
// neither seen nor taken from a pipe meant for something else.
std::optional<std::string> AskPassword(const std::string& prompt) {
    // Fails when the process has no controlling terminal, as under a scheduler; the caller then
    // reports that there is no password. O_NOCTTY keeps the open from giving the process a
    // controlling terminal.
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) return std::nullopt;
    termios old{};
    const bool isTerminal = tcgetattr(tty, &old) == 0;
    if (isTerminal) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Still echoes the newline, so that what is printed after Enter starts on its own line
        // though the password stays hidden.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH also throws away what was typed before the prompt, which would otherwise be
        // read as the start of the password.
        tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    const ssize_t wrote = write(tty, prompt.data(), prompt.size());
    std::string password;
    char c = 0;
    bool ended = false;
    // Nothing is read when the prompt could not be written.
    while (wrote >= 0 && read(tty, &c, 1) == 1) {
        if (c == '\n') {
            ended = true;
            break;
        }
        password.push_back(c);
    }
    if (isTerminal) tcsetattr(tty, TCSAFLUSH, &old);
    close(tty);
    // Enter alone is an answer, an empty password; input that ends or fails before a newline is
    // none, and what was typed so far is dropped.
    if (!ended) return std::nullopt;
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& text, std::string& why) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    text.clear();
    char block[65536];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got == 0) break;
        if (got < 0) {
            // A signal interrupted the read before any byte came; reading again loses nothing.
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            close(fd);
            return false;
        }
        text.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}

std::string CannotRead(std::string_view file, std::string_view why) {
    return resources::FillText(
               resources::LoadText(resources::kTextCannotRead),
               {QString::fromLocal8Bit(file.data(), static_cast<qsizetype>(file.size())),
                QString::fromLocal8Bit(why.data(), static_cast<qsizetype>(why.size()))})
        .toLocal8Bit()
        .toStdString();
}

int OpenSyncRecords(std::string_view verb, const carddav::BookInfo& book, const std::string& user,
                    std::optional<carddav::SyncRecords>& records) {
    try {
        // The constructor reports failure by throwing. Caught here, it becomes a message and an
        // exit code, and `records` stays empty.
        records.emplace(carddav::DefaultRecordsFile(), book.url.Text(), user);
    } catch (const std::exception& error) {
        return Fail(verb, error.what(), kExitJobFailed);
    }
    return 0;
}

int OpenServer(std::string_view verb, const ServerFlags& flags, Session& session, carddav::Url& url,
               carddav::ServerAccess& access) {
    const auto parsed = carddav::ParseUrl(flags.url);
    if (!parsed)
        return session.UsageFault(flags.url +
                                  " is no http:// or https:// address (with no user or "
                                  "password in it)");
    url = *parsed;
    if (flags.ca) {
        // Read only to find out now, with the system's reason, whether the file can be read; the
        // access gets the path, not the contents.
        std::string ignored;
        std::string why;
        if (!ReadWholeFile(*flags.ca, ignored, why))
            return Fail(verb, CannotRead(*flags.ca, why), kExitJobFailed);
        access.caFile = *flags.ca;
    }
    access.user = flags.user.value_or(std::string());
    if (flags.passwordFile) {
        std::string text;
        std::string why;
        if (!ReadWholeFile(*flags.passwordFile, text, why))
            return Fail(verb, CannotRead(*flags.passwordFile, why), kExitJobFailed);
        access.password = FirstLine(text);
        // Checked after the file was read, so an unreadable file is reported first. With
        // --password-file, ~/.netrc is not looked at, so the user has to come from --user.
        if (access.user.empty()) return session.UsageFault("--password-file needs --user");
        return 0;
    }
    // ~/.netrc names the user when --user does not, as curl and ftp read it.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        std::string netrc;
        if (ReadWhole(std::string(home) + "/.netrc", netrc)) {
            // An empty user is passed on as it is, and the entry's login then fills it; a user
            // given with --user is kept and only the password is taken.
            if (const auto entry = carddav::FindNetrcEntry(netrc, url.host, access.user)) {
                if (access.user.empty()) access.user = entry->login;
                access.password = entry->password;
                return 0;
            }
        }
    }
    // No user from the flags or ~/.netrc: the access goes on without credentials and nothing is
    // asked.
    if (access.user.empty()) return 0;
    const auto password =
        AskPassword(TextWith(resources::kTextPasswordPrompt, {access.user, url.host}));
    if (!password)
        return Fail(verb, TextWith(resources::kTextNoPassword, {access.user, url.host}),
                    kExitJobFailed);
    access.password = *password;
    return 0;
}

std::string TextWith(resources::TextId id, std::initializer_list<std::string_view> words) {
    QString text = resources::LoadText(id);
    for (const std::string_view word : words)
        text = text.arg(QString::fromLocal8Bit(word.data(), static_cast<qsizetype>(word.size())));
    return text.toLocal8Bit().toStdString();
}

std::string DavErrorText(const carddav::DavError& error) {
    return outcome::DavErrorLine(error).toLocal8Bit().toStdString();
}

int DavFailed(std::string_view verb, const carddav::DavError& error) {
    return Fail(verb, DavErrorText(error), kExitJobFailed);
}

// Ends the bar's line, so messages that should stand below the bar have to wait until this object
// is gone.
CardProgress::~CardProgress() {
    if (drawn_) std::fprintf(stderr, "\n");
}

// `done` must not exceed `total`, or the count of dots below would go negative. For 37 of 150 the
// percentage is 24, which draws 9 of 40 places filled and 31 dots. A total of 0 returns before the
// division.
void CardProgress::Show(std::size_t done, std::size_t total) {
    if (Quiet() || total == 0) return;
    const int percent = static_cast<int>(done * 100 / total);
    if (ErrorIsTerminal()) {
        if (percent == shown_ && done != total) return;
        constexpr int kWidth = 40;
        const int filled = percent * kWidth / 100;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.append(static_cast<std::size_t>(kWidth - filled), '.');
        std::fprintf(stderr, "\r[%s] %3d%%  %zu/%zu %s", bar.c_str(), percent, done, total,
                     what_.c_str());
        std::fflush(stderr);
        drawn_ = true;
    } else {
        // Prints when the tenth changes. As -1 / 10 is 0, the first tenth stays silent: of 150
        // cards, 14 (9%) print nothing and 15 (10%) print the first line.
        if (percent / 10 == shown_ / 10 && done != total) return;
        std::fprintf(stderr, "%3d%%  %zu/%zu %s\n", percent, done, total, what_.c_str());
    }
    shown_ = percent;
}

}  // namespace kelvo::cli
