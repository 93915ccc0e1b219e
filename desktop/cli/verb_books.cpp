// kelvo books URL [--create NAME]: the address books a server address leads
// to, one a line: URL, a tab, the display name. Run by kelvo-carddav
// (address_book_verbs.h).
#include <memory>

#include "address_book_verbs.h"
#include "session.h"

namespace kelvo::cli {
namespace {

const VerbRegistration kBooks{
    {{"books", "[--user NAME] [--password-file FILE] [--ca FILE] [--create NAME] URL",
      "the address books on a CardDAV server",
      "URL is the server's address (https://host/ or its CardDAV address) or an address "
      "book's own. Each book is a line: its URL, a tab, its name. --create makes a new "
      "address book named NAME among the user's. The password comes from --password-file, "
      "~/.netrc, or is asked on the terminal; it goes to another computer only over https."},
     [](verbs::VerbOptions& declared) {
         auto options = std::make_shared<BooksFlags>();
         DeclareServerFlags(declared, options->server);
         declared.Value("--create", options->create, "NAME", "make an address book named NAME");
         declared.Operand("URL", options->server.url, "the server's or the address book's URL");
         return [options](Session& session) { return RunBooks(*options, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli
