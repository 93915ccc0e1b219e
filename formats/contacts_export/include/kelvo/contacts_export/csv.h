// Contacts as CSV (RFC 4180) with a header row whose column names are those
// of the common address-book import format ("First Name", "Last Name",
// "E-mail Address", "Mobile Phone", ...). UTF-8 with a byte order mark,
// CRLF record ends.
#pragma once

#include <string>
#include <string_view>

#include "kelvo/contacts_export/contact_book.h"

namespace kelvo::contacts_export {

std::string WriteCsv(const ContactBook& book, Sections sections);

// Columns are found by name, ignoring case, comma, semicolon or tab as the
// header uses it; rows whose "Kelvo SIM" column is 1 go to the SIM section.
ImportReport ReadCsv(std::string_view file, bool allOnSim);

}  // namespace kelvo::contacts_export
