// kelvo pull URL OUT.cvs: every card of a CardDAV address book as a
// contacts backup file that a restore takes, through the import's mapping. Run by kelvo-carddav
// (address_book_verbs.h).
#include <memory>

#include "address_book_verbs.h"
#include "session.h"

namespace kelvo::cli {
namespace {

const VerbRegistration kPull{
    {{"pull", "[--user NAME] [--password-file FILE] [--ca FILE] [--dry-run] URL OUT.cvs",
      "an address book of a CardDAV server as a backup file",
      "URL is the address book's own, or the server's when the user has only one. OUT.cvs "
      "is written whole or not at all; - is standard output. A later push of the same "
      "contacts, even after a restore and a new backup, updates these cards. Exit code 5: "
      "done, but some cards could not be read and were left out."},
     [](verbs::VerbOptions& declared) {
         auto flags = std::make_shared<PullFlags>();
         DeclareServerFlags(declared, flags->server);
         declared.Flag("--dry-run", flags->dryRun, "read the cards, write nothing");
         declared.Operand("URL", flags->server.url, "the address book's or the server's URL");
         declared.Operand("OUT.cvs", flags->out,
                          "the backup file to write, or - for standard output");
         return [flags](Session& session) { return RunPull(*flags, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli
