#pragma once
// The lines of a backup file's contacts window: for each contact its name,
// first phone number, first e-mail address and whether it is a device
// contact or a SIM entry. No Qt, so that the choice is tested directly.

#include <kelvo/contacts_export/contact_book.h>

#include <string>
#include <vector>

namespace kelvo::app {

struct ContactRow {
    std::u16string name;
    std::u16string phone;
    std::u16string email;
    bool sim = false;
};

// A device contact's name is its "File As", else its first and last name,
// else its company; its phone the first of the telephone fields in the
// mapping's order (mobile first), its e-mail the first address given.
// Device contacts come first, in file order, then the SIM entries.
std::vector<ContactRow> ContactRowsOf(const contacts_export::ContactBook& book);

}  // namespace kelvo::app
