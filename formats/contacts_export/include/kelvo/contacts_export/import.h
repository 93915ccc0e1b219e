// Contacts from a file of another program: vCard or CSV, told apart by
// what the file holds and then by its name.
#pragma once

#include <string_view>

#include "kelvo/contacts_export/contact_book.h"

namespace kelvo::contacts_export {

// vCard when the first line that is not blank starts a card or the name ends
// in ".vcf" or ".vcard", CSV otherwise. Texts are cut to what a backup file
// holds (FitToBackup), and the report counts them.
// `charset` names the file's character set where it has no byte order mark
// (anything iconv knows); empty: UTF-8, else Windows-1252.
ImportReport ReadContacts(std::string_view file, std::string_view fileName, bool allOnSim,
                          std::string_view charset = {});

}  // namespace kelvo::contacts_export
