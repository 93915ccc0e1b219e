// kelvo books URL [--create NAME]: the address books a server address leads
// to, one a line: URL, a tab, the display name.
#include <kelvo/carddav/address_book.h>

#include <memory>

#include "carddav_access.h"
#include "console.h"
#include "exit_codes.h"
#include "session.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kVerb = "books";

struct BooksOptions {
    ServerFlags server;
    std::optional<std::string> create;
};

int RunBooks(const BooksOptions& options, Session& session) {
    carddav::Url url;
    carddav::ServerAccess access;
    if (const int code = OpenServer(kVerb, options.server, session, url, access)) return code;
    carddav::CardDavClient client(access);
    std::vector<carddav::BookInfo> books;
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
    for (const carddav::BookInfo& book : books) Say(book.url.Text() + "\t" + book.displayName);
    return kExitSuccess;
}

const VerbRegistration kBooks{
    {{"books", "[--user NAME] [--password-file FILE] [--ca FILE] [--create NAME] URL",
      "the address books on a CardDAV server",
      "URL is the server's address (https://host/ or its CardDAV address) or an address "
      "book's own. Each book is a line: its URL, a tab, its name. --create makes a new "
      "address book named NAME among the user's. The password comes from --password-file, "
      "~/.netrc, or is asked on the terminal; it goes to another computer only over https."},
     [](verbs::VerbOptions& declared) {
         auto options = std::make_shared<BooksOptions>();
         DeclareServerFlags(declared, options->server);
         declared.Value("--create", options->create, "NAME", "make an address book named NAME");
         declared.Operand("URL", options->server.url, "the server's or the address book's URL");
         return [options](Session& session) { return RunBooks(*options, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli
