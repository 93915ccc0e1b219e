// kelvo books, as the helper kelvo-carddav runs it (address_book_verbs.h).
#include <kelvo/carddav/address_book.h>

#include "address_book_verbs.h"
#include "carddav_access.h"
#include "console.h"
#include "exit_codes.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kVerb = "books";

}  // namespace

int RunBooks(const BooksFlags& options, Session& session) {
    carddav::Url url;
    carddav::ServerAccess access;
    // Fills `url` and `access`, which the client below needs; a code other than 0 ends the verb at
    // once.
    if (const int code = OpenServer(kVerb, options.server, session, url, access)) return code;
    carddav::CardDavClient client(access);
    std::vector<carddav::BookInfo> books;
    // With --create the new book alone is listed, through the same output as a search, so a script
    // reads its address the same way in both cases.
    if (options.create) {
        if (options.create->empty()) return session.UsageFault("--create needs a name");
        carddav::BookInfo made;
        if (auto error = client.CreateBook(url, *options.create, made))
            return DavFailed(kVerb, *error);
        books.push_back(made);
    } else if (auto error = client.FindBooks(url, books)) {
        return DavFailed(kVerb, *error);
    }
    if (books.empty())
        return Fail(kVerb, TextWith(resources::kTextNoAddressBooks, {url.Text()}), kExitJobFailed);
    // The address comes first and a tab ends it, so a script can cut it off even when the display
    // name contains spaces.
    for (const carddav::BookInfo& book : books) Say(book.url.Text() + "\t" + book.displayName);
    return kExitSuccess;
}

}  // namespace kelvo::cli
