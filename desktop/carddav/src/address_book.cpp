/*
 * Talks to a CardDAV server: finds or creates address books, keeps a local listing of a book's
 * members current, fetches cards, and pushes a backup's cards. Discovery goes through Locate,
 * which FindBooks and CreateBook share and OpenBook reaches through FindBooks. A push first calls
 * Refresh, as PlanPush decides from the listing and the stored records; doubtful cards are then
 * fetched and compared, and the writes go out with etag conditions. SyncRecords carries the state
 * from one push to the next, so answers are recorded as they come. Failures travel as an optional
 * DavError, where empty means success.
 */
#include <kelvo/carddav/address_book.h>
#include <kelvo/carddav/card_text.h>
#include <kelvo/carddav/contact_cards.h>
#include <kelvo/carddav/dav_requests.h>
#include <kelvo/carddav/multistatus.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace kelvo::carddav {
namespace {

// Hrefs per multiget REPORT: 250 cards to fetch become three requests of 100, 100 and 50.
constexpr std::size_t kMultigetBatch = 100;
// Answers to writes gathered in one batch of the records file. A larger number means fewer disk
// commits but more answers lost if the program dies in mid-push; the next push has to find those
// cards again through its checks.
constexpr std::size_t kRecordsPerCommit = 200;

const char* kXmlType = "Content-Type: application/xml; charset=utf-8";

// Turns a response that was not the wanted one into an error. The status may even be a 2xx: a
// PROPFIND answered with 200 instead of 207 ends up here as Refused.
DavError ErrorOf(const HttpResponse& response, const std::string& url) {
    // Without an answer there is no status or body to describe, so the transport's own failure
    // text becomes the detail.
    if (!response.answered()) {
        return {response.certificateRefused ? DavProblem::Certificate : DavProblem::Unreachable,
                url, response.failure};
    }
    // The detail grows from what is known: "403", then "403 Forbidden", then a colon and the
    // server's own reason when its body gives one. A status without a phrase stays a bare number.
    std::string detail = std::to_string(response.status);
    if (const std::string_view phrase = StatusPhrase(response.status); !phrase.empty())
        detail += " " + std::string(phrase);
    if (const std::string reason = ErrorReason(response.body, response.contentType);
        !reason.empty())
        detail += ": " + reason;
    switch (response.status) {
        case 401:
            return {DavProblem::Unauthorized, url, detail};
        case 403:
            return {DavProblem::Forbidden, url, detail};
        case 404:
            return {DavProblem::NotFound, url, detail};
        default:
            return {DavProblem::Refused, url, detail};
    }
}

std::string Depth(int depth) { return "Depth: " + std::to_string(depth); }

// Expects the URL that really answered, after redirects, because later requests go to the URL
// stored here. Refresh compares members with this path, hence the collection form with its closing
// slash.
BookInfo BookOf(const Url& url, const DavResponse& response) {
    BookInfo book;
    book.url = url;
    book.url.path = AsCollection(book.url.path);
    book.displayName = response.displayName.value_or(std::string());
    book.vcardVersions = response.vcardVersions;
    book.syncCollection = response.supportsSyncCollection;
    return book;
}

// The response of a multistatus that speaks of `url` itself.
const DavResponse* SelfOf(const std::vector<DavResponse>& responses, const Url& url) {
    // Both sides are compared with escapes undone and a closing slash, so "/a%40b" and "/a@b/"
    // count as the same place.
    const std::string self = PathKey(AsCollection(url.path));
    for (const DavResponse& response : responses) {
        const auto at = Resolve(url, response.href);
        if (at && PathKey(AsCollection(at->path)) == self) return &response;
    }
    // A single response to a Depth 0 question can hardly speak of anything else, so it is taken
    // even when its href does not match. With several and no match the result is null, and Locate
    // goes on as if the URL were no address book.
    return responses.size() == 1 ? &responses.front() : nullptr;
}

// The last path segment of a new book, made from its display name. Letters and digits are kept in
// lower case and a run of other bytes becomes one hyphen, with none at either end: "Family &
// Friends" gives "family-friends". A name that leaves nothing gives "contacts", so the segment is
// not empty.
std::string Slug(const std::string& name) {
    std::string slug;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte))
            slug.push_back(static_cast<char>(std::tolower(byte)));
        else if (!slug.empty() && slug.back() != '-')
            slug.push_back('-');
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return slug.empty() ? std::string("contacts") : slug;
}

}  // namespace

// The views point at string literals, so the result stays valid for the whole run. An unlisted
// status gives an empty view, which ErrorOf leaves out of its text.
std::string_view StatusPhrase(long status) {
    static const std::map<long, std::string_view> kPhrases = {
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {409, "Conflict"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {415, "Unsupported Media Type"},
        {422, "Unprocessable Content"},
        {423, "Locked"},
        {500, "Internal Server Error"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {507, "Insufficient Storage"},
    };
    const auto found = kPhrases.find(status);
    return found != kPhrases.end() ? found->second : std::string_view();
}

// Builds one line from the URL, a fixed reason for the problem, and the detail in brackets when
// there is one, ending for example in "no address book there (404 Not Found)".
std::string DavError::Text() const {
    std::string reason;
    switch (problem) {
        case DavProblem::Unreachable:
            reason = "the server cannot be reached";
            break;
        case DavProblem::Certificate:
            reason =
                "the server's certificate is not trusted (give the certificate that signs it "
                "with --ca)";
            break;
        case DavProblem::Unauthorized:
            reason = "the server refused the user name or password";
            break;
        case DavProblem::Forbidden:
            reason = "the server refuses this user access";
            break;
        case DavProblem::NotFound:
            reason = "no address book there";
            break;
        case DavProblem::SeveralBooks:
            reason = "more than one address book there; give the URL of one";
            break;
        case DavProblem::PlainPassword:
            reason = "a password goes to another computer only over https";
            break;
        case DavProblem::Refused:
            reason = "the server refused the request";
            break;
        case DavProblem::BadAnswer:
            reason = "the server's answer makes no sense";
            break;
    }
    return url + ": " + reason + (detail.empty() ? "" : " (" + detail + ")");
}

CardDavClient::CardDavClient(ServerAccess access) : access_(access), session_(std::move(access)) {}

// Refuses a plain http URL when a user is set and the host is not this computer. Methods that send
// to a URL call it before the request, since afterwards the password would already have left.
// Without a user, http to another host is let through.
std::optional<DavError> CardDavClient::Guard(const Url& url) const {
    if (url.scheme == "http" && !access_.user.empty() && !IsLoopback(url.host))
        return DavError{DavProblem::PlainPassword, url.Text(), {}};
    return std::nullopt;
}

// On success `responses` is replaced and `answeredAt`, when given, holds the URL the answer came
// from. On failure both keep their old values, which lets Locate try a second place without losing
// the first result.
std::optional<DavError> CardDavClient::Propfind(const Url& url, int depth, const std::string& body,
                                                std::vector<DavResponse>& responses,
                                                Url* answeredAt) {
    if (auto refused = Guard(url)) return refused;
    HttpRequest request{"PROPFIND", url.Text(), {Depth(depth), kXmlType}, body, true};
    const HttpResponse response = session_.Send(request);
    // 207 Multi-Status is the one good answer to a PROPFIND; another 2xx carries no properties to
    // read.
    if (response.status != 207) return ErrorOf(response, url.Text());
    std::string why;
    // A 207 whose body is not a multistatus document is reported as BadAnswer with the parser's
    // reason, apart from a refusal by status.
    auto parsed = ParseMultistatus(response.body, &why);
    if (!parsed) return DavError{DavProblem::BadAnswer, url.Text(), why};
    // Some servers say "not there" inside a multistatus.
    if (depth == 0 && !parsed->responses.empty() &&
        std::all_of(parsed->responses.begin(), parsed->responses.end(),
                    [](const DavResponse& each) { return each.status == 404; }))
        return DavError{DavProblem::NotFound, url.Text(), "404 Not Found"};
    responses = std::move(parsed->responses);
    if (answeredAt != nullptr) {
        *answeredAt = url;
        // Relative hrefs in the answer belong to the server that sent it, so after a redirect the
        // final URL has to be the base. With no usable location the requested URL stands.
        if (auto followed = ParseUrl(response.location)) *answeredAt = *followed;
    }
    return std::nullopt;
}

// Success means either `self` is set, when the URL is itself a book, or `homes` was filled from
// the address-book homes found. The search goes from the URL to the well-known place and then to
// the user's principal, and skips the steps that earlier answers made needless.
std::optional<DavError> CardDavClient::Locate(const Url& url, std::optional<BookInfo>& self,
                                              std::vector<Url>& homes) {
    self.reset();
    homes.clear();
    std::vector<DavResponse> responses;
    // Follows the URL of the latest good answer, as the principal and home hrefs are resolved
    // against it. It has to move together with `responses`.
    Url at = url;
    auto error = Propfind(url, 0, DiscoveryPropfind(), responses, &at);
    // Only a server's own address goes on to the well-known place when it
    // fails: a path that is not there names no book.
    const bool serverAddress = url.path == "/";
    // A server's root may well answer 404 or 405 to PROPFIND while its CardDAV service lives
    // elsewhere, so those errors are held back. A refused login, an unreachable server or a bad
    // certificate would meet the well-known place too, so they end the search here.
    if (error &&
        (!serverAddress || error->problem == DavProblem::Unauthorized ||
         error->problem == DavProblem::Unreachable || error->problem == DavProblem::Certificate))
        return error;
    std::optional<std::string> principal;
    std::vector<std::string> homeHrefs;
    if (!error) {
        const DavResponse* answer = SelfOf(responses, at);
        if (answer != nullptr && answer->isAddressBook) {
            self = BookOf(at, *answer);
            return std::nullopt;
        }
        // The first principal named wins, while homes are gathered from every response, as a user
        // may have several.
        for (const DavResponse& response : responses) {
            if (!principal && response.currentUserPrincipal)
                principal = response.currentUserPrincipal;
            homeHrefs.insert(homeHrefs.end(), response.addressBookHomes.begin(),
                             response.addressBookHomes.end());
        }
    }
    // A server address alone: the well-known place names the user's principal.
    if (!principal && homeHrefs.empty()) {
        Url wellKnown = url;
        wellKnown.path = "/.well-known/carddav";
        // Starts as the requested URL and becomes the redirect's target, for the well-known place
        // usually just redirects to the real service.
        Url known = wellKnown;
        if (Propfind(wellKnown, 0, DiscoveryPropfind(), responses, &known)) {
            // The error of the URL the user gave says more than the failure of a place they did
            // not ask about, so it goes first when there is one.
            if (error) return error;
            return DavError{DavProblem::NotFound, url.Text(), "no CardDAV service found"};
        }
        at = known;
        for (const DavResponse& response : responses) {
            if (!principal && response.currentUserPrincipal)
                principal = response.currentUserPrincipal;
            homeHrefs.insert(homeHrefs.end(), response.addressBookHomes.begin(),
                             response.addressBookHomes.end());
        }
    }
    // Homes named directly save this request. Otherwise the principal is asked, and `at` moves to
    // its answer because the home hrefs come from there.
    if (homeHrefs.empty() && principal) {
        const auto principalUrl = Resolve(at, *principal);
        if (!principalUrl) return DavError{DavProblem::BadAnswer, at.Text(), *principal};
        if (auto failed = Propfind(*principalUrl, 0, DiscoveryPropfind(), responses, &at))
            return failed;
        for (const DavResponse& response : responses)
            homeHrefs.insert(homeHrefs.end(), response.addressBookHomes.begin(),
                             response.addressBookHomes.end());
    }
    if (homeHrefs.empty())
        return DavError{DavProblem::NotFound, url.Text(), "no address-book home"};
    for (const std::string& href : homeHrefs)
        if (const auto home = Resolve(at, href)) homes.push_back(*home);
    return std::nullopt;
}

// When the URL is a book itself, it is the single result. Otherwise the members of each home are
// listed; a home that fails ends the search, and `books` may then hold those of earlier homes.
std::optional<DavError> CardDavClient::FindBooks(const Url& url, std::vector<BookInfo>& books) {
    books.clear();
    std::optional<BookInfo> self;
    std::vector<Url> homes;
    if (auto error = Locate(url, self, homes)) return error;
    if (self) {
        books.push_back(*self);
        return std::nullopt;
    }
    // Paths already taken, with escapes undone and a closing slash, so a book listed under two
    // homes or in two spellings appears once.
    std::set<std::string> seen;
    std::vector<DavResponse> responses;
    for (const Url& home : homes) {
        Url listedAt = home;
        if (auto failed = Propfind(home, 1, DiscoveryPropfind(), responses, &listedAt))
            return failed;
        // A Depth 1 answer includes the home itself and may include other kinds of collection; the
        // address-book type decides what is kept.
        for (const DavResponse& response : responses) {
            if (!response.isAddressBook) continue;
            const auto bookUrl = Resolve(listedAt, response.href);
            if (!bookUrl || !seen.insert(PathKey(AsCollection(bookUrl->path))).second) continue;
            books.push_back(BookOf(*bookUrl, response));
        }
    }
    return std::nullopt;
}

// Wants exactly one book. With several, the detail lists their URLs so that the user can pick one;
// `book` is written on success only.
std::optional<DavError> CardDavClient::OpenBook(const Url& url, BookInfo& book) {
    std::vector<BookInfo> books;
    if (auto error = FindBooks(url, books)) return error;
    if (books.empty()) return DavError{DavProblem::NotFound, url.Text(), {}};
    if (books.size() > 1) {
        std::string list;
        for (const BookInfo& each : books) list += (list.empty() ? "" : ", ") + each.url.Text();
        return DavError{DavProblem::SeveralBooks, url.Text(), list};
    }
    book = books.front();
    return std::nullopt;
}

std::optional<DavError> CardDavClient::CreateBook(const Url& url, const std::string& displayName,
                                                  BookInfo& book) {
    // In the first home of the user the URL leads to; a URL that names
    // nothing yet is taken as the new book's own place.
    std::optional<BookInfo> self;
    std::vector<Url> homes;
    Url target = url;
    if (auto error = Locate(url, self, homes)) {
        // NotFound at a path of its own means the place is free and becomes the target. At the
        // root it means no service was found, and other errors say nothing about whether the place
        // is free.
        if (error->problem != DavProblem::NotFound || url.path == "/") return error;
    } else if (self) {
        return DavError{DavProblem::Refused, url.Text(), "an address book is already there"};
    } else {
        target = homes.front();
        target.path = AsCollection(target.path) + Slug(displayName) + "/";
    }
    target.path = AsCollection(target.path);
    if (auto refused = Guard(target)) return refused;
    HttpRequest request{"MKCOL", target.Text(), {kXmlType}, MakeAddressBook(displayName), false};
    const HttpResponse response = session_.Send(request);
    // MKCOL answers 201 when the collection was made, so anything else counts as failure.
    if (response.status != 201) return ErrorOf(response, target.Text());
    std::vector<BookInfo> made;
    // The new book is read back, so its vCard versions, sync support and final URL are the
    // server's own and not assumed.
    if (auto error = FindBooks(target, made)) return error;
    if (made.size() != 1) return DavError{DavProblem::NotFound, target.Text(), {}};
    book = made.front();
    return std::nullopt;
}

// Brings the stored listing up to date and hands it out. With sync-collection the server sends
// only what changed since the stored token; otherwise, or when that report fails, a full PROPFIND
// replaces the listing.
std::optional<DavError> CardDavClient::Refresh(const BookInfo& book, SyncRecords& records,
                                               Listing& listing) {
    if (auto refused = Guard(book.url)) return refused;
    // Tells whether a response is a card of the book, leaving out the book itself and collections
    // inside it. `href` receives the absolute path, which is how members are stored.
    const auto member = [&](const DavResponse& response, std::string& href) {
        const auto at = Resolve(book.url, response.href);
        if (!at || PathKey(AsCollection(at->path)) == PathKey(book.url.path)) return false;
        href = at->path;
        return !response.isCollection;
    };
    if (book.syncCollection) {
        const std::string token = records.SyncToken();
        HttpRequest request{
            "REPORT", book.url.Text(), {Depth(0), kXmlType}, SyncCollectionReport(token), false};
        const HttpResponse response = session_.Send(request);
        auto parsed = response.status == 207 ? ParseMultistatus(response.body) : std::nullopt;
        // The full listing would fail the same way without a connection or a valid login, so these
        // two are returned at once.
        if (!response.answered() || response.status == 401)
            return ErrorOf(response, book.url.Text());
        if (parsed && parsed->syncToken) {
            // The listing changes and the new token are committed together. A token saved without
            // its changes would make the next report skip them for good.
            records.Begin();
            // A report from an empty token names the whole book, so old entries have to go first,
            // or members deleted meanwhile would stay listed.
            if (token.empty()) records.ReplaceListing({});
            for (const DavResponse& each : parsed->responses) {
                std::string href;
                if (each.href.empty() || !member(each, href)) continue;
                // The report marks a deleted member with 404. One without an etag is dropped too,
                // as there would be nothing to compare or to send in If-Match.
                if (each.status == 404 || !each.etag)
                    records.Unlist(href);
                else
                    records.SetListed(href, *each.etag);
            }
            records.SetSyncToken(*parsed->syncToken);
            records.Commit();
            listing = records.StoredListing();
            return std::nullopt;
        }
        // Any failure of it (a token the server forgot, which is a 403 or a
        // 409, a report it does not know after all): the full listing below.
    }
    std::vector<DavResponse> responses;
    HttpRequest request{"PROPFIND", book.url.Text(), {Depth(1), kXmlType}, EtagPropfind(), false};
    const HttpResponse response = session_.Send(request);
    if (response.status != 207) return ErrorOf(response, book.url.Text());
    std::string why;
    auto parsed = ParseMultistatus(response.body, &why);
    if (!parsed) return DavError{DavProblem::BadAnswer, book.url.Text(), why};
    Listing full;
    for (const DavResponse& each : parsed->responses) {
        std::string href;
        if (!member(each, href) || !each.etag) continue;
        // Keyed by the unescaped path but holding the href as the server wrote it: lookups match
        // across spellings, and requests use the server's own.
        full.emplace(PathKey(href), Listed{href, *each.etag});
    }
    records.Begin();
    records.ReplaceListing(full);
    // The old token belongs to a state this listing has replaced. Clearing it makes the next
    // sync-collection report start from the beginning.
    records.SetSyncToken({});
    records.Commit();
    listing = std::move(full);
    return std::nullopt;
}

// Appends to `cards` in the order the answers come, which need not be that of `hrefs`; callers
// match by path. After an error or a stop, `cards` keeps what had arrived, and a stop alone
// returns no error.
std::optional<DavError> CardDavClient::Fetch(
    const BookInfo& book, const std::vector<std::string>& hrefs, std::vector<FetchedCard>& cards,
    const std::function<void(std::size_t, std::size_t)>& progress,
    const std::function<bool()>& stop) {
    if (auto refused = Guard(book.url)) return refused;
    std::vector<HttpRequest> requests;
    for (std::size_t at = 0; at < hrefs.size(); at += kMultigetBatch) {
        const std::size_t end = std::min(hrefs.size(), at + kMultigetBatch);
        requests.push_back({"REPORT",
                            book.url.Text(),
                            {Depth(1), kXmlType},
                            MultigetReport(std::span(hrefs).subspan(at, end - at)),
                            false});
    }
    std::optional<DavError> error;
    std::size_t fetched = 0;
    session_.SendAll(requests, [&](std::size_t, HttpResponse&& response) {
        // Once stopped, the answers still coming are not wanted either.
        if (error || (stop && stop())) return false;
        if (response.status != 207) {
            error = ErrorOf(response, book.url.Text());
            return false;
        }
        std::string why;
        auto parsed = ParseMultistatus(response.body, &why);
        if (!parsed) {
            error = DavError{DavProblem::BadAnswer, book.url.Text(), why};
            return false;
        }
        for (DavResponse& each : parsed->responses) {
            // Members without card data, such as one deleted since the listing, still count as
            // progress. The total is capped below because a server may send more responses than
            // hrefs asked for.
            ++fetched;
            if (!each.addressData) continue;
            const auto at = Resolve(book.url, each.href);
            cards.push_back({at ? at->path : each.href, each.etag.value_or(std::string()),
                             std::move(*each.addressData)});
        }
        if (progress) progress(std::min(fetched, hrefs.size()), hrefs.size());
        return !(stop && stop());
    });
    return error;
}

// Runs in a fixed order: refresh the listing, plan, settle the checks, update records that need no
// request, send the writes, then fill in missing etags. The summary is returned in every case,
// with `error` set when the push could not go on.
PushSummary CardDavClient::Push(const BookInfo& book, SyncRecords& records,
                                std::span<const LocalCard> cards, const PushOptions& options) {
    PushSummary summary;
    Listing listing;
    if (auto error = Refresh(book, records, listing)) {
        summary.error = std::move(error);
        return summary;
    }
    // A snapshot: the plan's record indices point into this vector, so it must stay as it is while
    // the records file changes below.
    const std::vector<SyncRecord> known = records.Cards();
    SyncPlan plan = PlanPush(cards, known, listing, book.url.path, options.removeGone);
    summary.unchanged = plan.unchanged;
    summary.kept = plan.kept;
    summary.leftAlone = plan.leftAlone;

    // Cards at our paths with no record: a push cut off before its answers
    // came. The same card is taken as it is; another card is not ours.
    const auto version = PushVersion(book.vcardVersions);
    if (!plan.checks.empty()) {
        std::vector<std::string> hrefs;
        for (const std::size_t c : plan.checks)
            hrefs.push_back(listing.at(PathKey(CardPath(book.url.path, cards[c].uid))).href);
        std::vector<FetchedCard> fetched;
        if (auto error = Fetch(book, hrefs, fetched, {})) {
            summary.error = std::move(error);
            return summary;
        }
        // Holds pointers into `fetched`, which must not grow from here on.
        std::map<std::string, const FetchedCard*> byPath;
        for (const FetchedCard& each : fetched) byPath.emplace(PathKey(each.href), &each);
        if (!options.dryRun) records.Begin();
        for (const std::size_t c : plan.checks) {
            const LocalCard& card = cards[c];
            const std::string path = PathKey(CardPath(book.url.path, card.uid));
            // at() relies on the plan checking only cards whose path is in the listing; a path
            // missing there would throw std::out_of_range.
            const Listed& listed = listing.at(path);
            const auto found = byPath.find(path);
            const auto recordAt = plan.checkedRecords.find(c);
            const SyncRecord* record =
                recordAt == plan.checkedRecords.end() ? nullptr : &known[recordAt->second];
            // Stays LeaveAlone when the server sent no card for the path, so a card that could not
            // be read is not overwritten.
            CheckOutcome outcome = CheckOutcome::LeaveAlone;
            if (found != byPath.end()) {
                const ServerContact onServer = ContactOfCard(found->second->text, version);
                outcome = ResolveCheck(card, {onServer.uid, onServer.fingerprint, listed.etag},
                                       record ? &record->fingerprint : nullptr);
            }
            if (outcome == CheckOutcome::Adopt) {
                ++summary.unchanged;
                // Adopting stores the listed etag and the contact's fingerprint, so the next push
                // needs no check. An existing record keeps its origin, because cards that were
                // pulled are not removed when their contact goes.
                if (!options.dryRun)
                    records.Put({listed.href, card.uid, card.uid, listed.etag, card.fingerprint,
                                 record ? record->origin : CardOrigin::Pushed});
            } else if (outcome == CheckOutcome::Change) {
                std::optional<std::size_t> r;
                if (record) r = recordAt->second;
                // Joins the writes already planned, under the listed etag: if someone edits the
                // card before this PUT arrives, the server answers 412 instead of losing the edit.
                plan.writes.push_back(
                    {WriteKind::Change, c, r, listed.href, card.uid, listed.etag});
            } else {
                summary.leftAlone.push_back(
                    {record ? LeftAloneReason::ChangedOnServer : LeftAloneReason::NotOurs,
                     listed.href, card.name});
            }
        }
        if (!options.dryRun) records.Commit();
    }

    // Stops after the checks, so that the counts include the changes they added. These count what
    // would be sent; a real push may have some of them refused.
    if (options.dryRun) {
        for (const PlannedWrite& write : plan.writes) {
            if (write.kind == WriteKind::Add) ++summary.added;
            if (write.kind == WriteKind::Change) ++summary.changed;
            if (write.kind == WriteKind::Remove) ++summary.removed;
        }
        return summary;
    }

    // These need no request. A relinked record keeps its href, so Put replaces the old one.
    records.Begin();
    for (const auto& [r, localUid] : plan.relinked) {
        SyncRecord record = known[r];
        record.localUid = localUid;
        records.Put(record);
    }
    for (const std::size_t r : plan.forgotten) records.Forget(known[r].href);
    records.Commit();

    // Has one request per planned write in the same order, since the answer handler uses the
    // request's index to find its write.
    std::vector<HttpRequest> requests;
    requests.reserve(plan.writes.size());
    for (const PlannedWrite& write : plan.writes) {
        const std::string url = book.url.Origin() + write.href;
        if (write.kind == WriteKind::Remove) {
            requests.push_back({"DELETE", url, {"If-Match: " + write.ifMatch}, {}, false});
            continue;
        }
        const LocalCard& card = cards[*write.card];
        // A card on the server may carry another UID than the contact it stands for. It keeps that
        // UID, and the text is rewritten to match.
        std::string body = write.uid == card.uid ? card.text : WithUid(card.text, write.uid);
        std::vector<std::string> headers = {"Content-Type: text/vcard; charset=utf-8"};
        // If-None-Match with a star lets an Add succeed only where nothing exists yet; If-Match
        // lets a Change succeed only on the etag we saw. In both cases the server answers 412
        // otherwise.
        headers.push_back(write.kind == WriteKind::Add ? "If-None-Match: *"
                                                       : "If-Match: " + write.ifMatch);
        requests.push_back({"PUT", url, std::move(headers), std::move(body), false});
    }

    bool etagMissing = false;
    std::size_t answered = 0;
    std::size_t sinceCommit = 0;
    records.Begin();
    session_.SendAll(requests, [&](std::size_t index, HttpResponse&& response) {
        const PlannedWrite& write = plan.writes[index];
        const std::string name = write.card ? cards[*write.card].name : write.uid;
        // No answer, or a refused login or access, would likely meet the other requests too, so
        // sending ends and the first such error is kept. Answers to requests already sent still
        // come through here, and their successes are recorded.
        if (!response.answered() || response.status == 401 || response.status == 403) {
            if (!summary.error) summary.error = ErrorOf(response, book.url.Text());
            return false;
        }
        ++answered;
        if (response.ok()) {
            if (write.kind == WriteKind::Remove) {
                records.Forget(write.href);
                records.Unlist(write.href);
                ++summary.removed;
            } else {
                const LocalCard& card = cards[*write.card];
                const CardOrigin origin =
                    write.record ? known[*write.record].origin : CardOrigin::Pushed;
                // Stored under the UID on the server and the contact's own UID, which may differ.
                // The etag may be empty here; the step after the sending fills it in.
                records.Put(
                    {write.href, write.uid, card.uid, response.etag, card.fingerprint, origin});
                if (response.etag.empty())
                    etagMissing = true;
                else
                    records.SetListed(write.href, response.etag);
                ++(write.kind == WriteKind::Add ? summary.added : summary.changed);
            }
        } else if (response.status == 412) {
            summary.leftAlone.push_back({write.kind == WriteKind::Add
                                             ? LeftAloneReason::NotOurs
                                             : LeftAloneReason::ChangedOnServer,
                                         write.href, name});
        } else if (response.status == 404 && write.kind != WriteKind::Add) {
            summary.leftAlone.push_back({LeftAloneReason::RemovedOnServer, write.href, name});
        } else {
            // A refusal of one card, such as 413 for a large picture, does not stop the others.
            // The URL is left empty because just the detail is used.
            summary.refused.push_back({name, write.href, ErrorOf(response, {}).detail});
        }
        // With 450 answers, commits fall after the 200th and the 400th, and the last 50 go with
        // the commit after the loop.
        if (++sinceCommit >= kRecordsPerCommit) {
            records.Commit();
            records.Begin();
            sinceCommit = 0;
        }
        if (options.progress) options.progress(answered, requests.size());
        if (options.stop && options.stop()) {
            summary.stopped = true;
            return false;
        }
        return true;
    });
    // Closes the batch left open by the handler, also when sending ended early, so that the last
    // answers are kept.
    records.Commit();

    // A server that does not say the etag of what it stored: ask for it now,
    // or the next push would take our own card for one changed since.
    if (etagMissing && !summary.error) {
        Listing fresh;
        // A failure here is not reported, as the writes themselves succeeded. The records keep
        // their empty etags, and a later push can settle them through its checks.
        if (!Refresh(book, records, fresh)) {
            records.Begin();
            // Cards() returns a copy, so putting records back inside the loop does not disturb it.
            // Records that have an etag are skipped: a differing one on the server is a change the
            // next push has to notice.
            for (SyncRecord record : records.Cards()) {
                if (!record.etag.empty()) continue;
                const auto found = fresh.find(PathKey(record.href));
                if (found == fresh.end()) continue;
                record.etag = found->second.etag;
                records.Put(record);
            }
            records.Commit();
        }
    }
    return summary;
}

}  // namespace kelvo::carddav
