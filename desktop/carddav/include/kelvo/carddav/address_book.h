// An address-book server as a CardDAV client sees it: the books a URL leads
// to, a new book, and the push and the fetch of cards, over one HttpSession.
#pragma once

#include <kelvo/carddav/http_session.h>
#include <kelvo/carddav/multistatus.h>
#include <kelvo/carddav/sync_plan.h>
#include <kelvo/carddav/sync_records.h>
#include <kelvo/carddav/url.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelvo::carddav {

enum class DavProblem {
    Unreachable,    // no answer: the transport's reason in `detail`
    Certificate,    // the server's certificate was not trusted
    Unauthorized,   // 401
    Forbidden,      // 403
    NotFound,       // 404, or no address book where the URL leads
    SeveralBooks,   // the URL leads to more than one book; `detail` lists them
    PlainPassword,  // a password would go unencrypted to a host not on this computer
    Refused,        // another HTTP status
    BadAnswer,      // not the multistatus expected
};

struct DavError {
    DavProblem problem = DavProblem::Refused;
    std::string url;     // what was asked
    std::string detail;  // the server's or the transport's words
    // "URL: the server refused the user name or password (401)"
    std::string Text() const;
};

struct BookInfo {
    Url url;  // path ends in '/'
    std::string displayName;
    std::vector<std::string> vcardVersions;
    bool syncCollection = false;
};

// "Payload Too Large" for 413; empty for a status it does not know.
std::string_view StatusPhrase(long status);

struct CardTrouble {
    std::string name;
    std::string href;
    std::string reason;  // "415 Unsupported Media Type: the server's words"
};

struct PushOptions {
    bool dryRun = false;
    bool removeGone = false;
    // After each card the server answered for: how many of how many.
    std::function<void(std::size_t, std::size_t)> progress;
    // Asked between answers; true stops the push after those in flight.
    std::function<bool()> stop;
};

struct PushSummary {
    std::size_t added = 0;
    std::size_t changed = 0;
    std::size_t removed = 0;
    std::size_t unchanged = 0;
    std::size_t kept = 0;  // cards of contacts gone from the backup, not removed
    std::vector<LeftAlone> leftAlone;
    std::vector<CardTrouble> refused;
    std::optional<DavError> error;  // the push stopped: the server went away, or worse
    bool stopped = false;           // `stop` asked it to
    bool notAllTaken() const { return !leftAlone.empty() || !refused.empty(); }
};

struct FetchedCard {
    std::string href;
    std::string etag;
    std::string text;
};

class CardDavClient {
public:
    explicit CardDavClient(ServerAccess access);

    // The address books `url` leads to: the book itself when it is one, else
    // those of its user (current-user-principal, addressbook-home-set,
    // /.well-known/carddav), with their display names.
    std::optional<DavError> FindBooks(const Url& url, std::vector<BookInfo>& books);
    // The one book `url` names, or the only one it leads to.
    std::optional<DavError> OpenBook(const Url& url, BookInfo& book);
    // A new book named `displayName` in the home of the user `url` leads to
    // (or at `url` itself when it names no collection there yet).
    std::optional<DavError> CreateBook(const Url& url, const std::string& displayName,
                                       BookInfo& book);

    // The book's members and their etags, kept in `records`: sync-collection
    // from the last token where the server has it, a full PROPFIND otherwise
    // or when that fails.
    std::optional<DavError> Refresh(const BookInfo& book, SyncRecords& records, Listing& listing);

    PushSummary Push(const BookInfo& book, SyncRecords& records, std::span<const LocalCard> cards,
                     const PushOptions& options);

    // Every card of the listing, by addressbook-multiget in batches. `stop`
    // is asked between answers: true asks for no more and takes no more of
    // those on their way, leaving the cards fetched so far.
    std::optional<DavError> Fetch(const BookInfo& book, const std::vector<std::string>& hrefs,
                                  std::vector<FetchedCard>& cards,
                                  const std::function<void(std::size_t, std::size_t)>& progress,
                                  const std::function<bool()>& stop = {});

    HttpSession& session() { return session_; }

private:
    std::optional<DavError> Propfind(const Url& url, int depth, const std::string& body,
                                     std::vector<DavResponse>& responses, Url* answeredAt);
    std::optional<DavError> Guard(const Url& url) const;
    // The book `url` names (in `self`), else the homes of the user it leads to.
    std::optional<DavError> Locate(const Url& url, std::optional<BookInfo>& self,
                                   std::vector<Url>& homes);

    ServerAccess access_;
    HttpSession session_;
};

}  // namespace kelvo::carddav
