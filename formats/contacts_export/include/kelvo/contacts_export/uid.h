// The UID each contact's card carries, to files and to address-book
// servers alike; the rule is in docs/vcard.md.
#pragma once

#include <string>
#include <vector>

#include "kelvo/contacts_export/contact_book.h"

namespace kelvo::contacts_export {

// One UID per contact of the chosen sections, in the order WriteVCards
// writes them (device contacts, then SIM entries): the same book gives the
// same UIDs, and no two contacts of it share one.
std::vector<std::string> ContactUids(const ContactBook& book, Sections sections);

}  // namespace kelvo::contacts_export
