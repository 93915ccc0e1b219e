// kelvo push FILE.cvs URL: a backup's contacts into an address book on a
// CardDAV server. Repeatable: what is already there as it is stays
// untouched, cards changed on the server since are left alone, and only
// with --delete are the cards it put there of contacts now gone removed.
// Run by kelvo-carddav (address_book_verbs.h).
#include <memory>

#include "address_book_verbs.h"
#include "session.h"

namespace kelvo::cli {
namespace {

const VerbRegistration kPush{
    {{"push",
      "[--user NAME] [--password-file FILE] [--ca FILE] [--dry-run] [--delete] FILE.cvs URL",
      "put a backup's contacts into a CardDAV address book",
      "URL is the address book's own, or the server's when the user has only one. A second "
      "push of the same backup changes nothing; a later one changes the cards of contacts "
      "that changed and adds new ones. A card changed on the server since the last push is "
      "left alone and listed. --delete removes the cards this program put there whose "
      "contacts are no longer in the backup; no other card is ever touched. What the pushes "
      "did is kept in $XDG_STATE_HOME/kelvo/carddav.db. Exit code 5: done, but some cards "
      "were not taken."},
     [](verbs::VerbOptions& declared) {
         auto flags = std::make_shared<PushFlags>();
         DeclareServerFlags(declared, flags->server);
         declared.Flag("--dry-run", flags->dryRun, "say what would change and change nothing");
         declared.Flag("--delete", flags->remove,
                       "remove the cards it put there of contacts gone from the backup");
         declared.Operand("FILE.cvs", flags->backup,
                          "a contacts backup file, or - for standard input");
         declared.Operand("URL", flags->server.url, "the address book's or the server's URL");
         return [flags](Session& session) { return RunPush(*flags, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli
