/*
 * Ties the options for user name, password file and certificates to the fields of one ServerFlags,
 * with the help text for each.
 */
#include "address_book_verbs.h"

namespace kelvo::cli {

void DeclareServerFlags(verbs::VerbOptions& declared, ServerFlags& flags) {
    declared.Value("--user", flags.user, "NAME", "the user name on the server");
    declared.Value("--password-file", flags.passwordFile, "FILE",
                   "read the password from the first line of FILE");
    declared.Value("--ca", flags.ca, "FILE",
                   "trust the certificates in FILE (PEM) instead of the system's");
}

}  // namespace kelvo::cli
