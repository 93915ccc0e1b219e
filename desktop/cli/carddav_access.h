// What the runs of the address-book verbs (books, push, pull) share: the
// server's URL, the user and password (--user, ~/.netrc, --password-file or
// a question on the terminal; never on the command line), --ca, and a
// progress bar of cards.
#pragma once

#include <kelvo/carddav/address_book.h>
#include <kelvo/carddav/sync_records.h>
#include <kelvo/resources/TextIds.h>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "address_book_verbs.h"
#include "session.h"

namespace kelvo::cli {

// The URL and the access to it. Returns 0, or the exit code after saying
// why not (a URL that is no http(s) URL is a usage fault).
int OpenServer(std::string_view verb, const ServerFlags& flags, Session& session, carddav::Url& url,
               carddav::ServerAccess& access);

// The records of what was sent to and taken from `book` as `user`, kept
// beside the user's other address books. Returns 0, or the exit code after
// saying why they cannot be read.
int OpenSyncRecords(std::string_view verb, const carddav::BookInfo& book, const std::string& user,
                    std::optional<carddav::SyncRecords>& records);

// The whole file, or false with the system's reason in `why`.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& why);
// "FILE cannot be read: REASON", in the program's words.
std::string CannotRead(std::string_view file, std::string_view why);

// Text `id` with `words` for %1, %2, ...
std::string TextWith(resources::TextId id, std::initializer_list<std::string_view> words);
// "URL: REASON (DETAIL)" in the program's words.
std::string DavErrorText(const carddav::DavError& error);

// "kelvo VERB: URL: REASON (DETAIL)"; 1.
int DavFailed(std::string_view verb, const carddav::DavError& error);

// Cards done of all: a bar on a terminal, a line per tenth otherwise,
// nothing under --quiet.
class CardProgress {
public:
    explicit CardProgress(std::string what) : what_(std::move(what)) {}
    ~CardProgress();
    void Show(std::size_t done, std::size_t total);

private:
    std::string what_;
    int shown_ = -1;
    bool drawn_ = false;
};

}  // namespace kelvo::cli
