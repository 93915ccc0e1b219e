// The UID each contact's card carries, to files and to address-book
// servers alike; the rule is in docs/vcard.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelvo/contacts_export/contact_book.h"

namespace kelvo::contacts_export {

// One UID per contact of the chosen sections, in the order WriteVCards
// writes them (device contacts, then SIM entries): the same book gives the
// same UIDs, and no two contacts of it share one.
std::vector<std::string> ContactUids(const ContactBook& book, Sections sections);

// The same UIDs one contact after another, as an export writes them. It
// keeps 48 bits and the kind of each UID given (a few bytes a contact), to
// count up those that come again.
class UidMaker {
public:
    std::string Next(const backupfile::DeviceContactRecord& record);
    std::string Next(const backupfile::SimEntryRecord& entry);

private:
    // How often `key` (kind and 48 bits) was given before, then counted.
    std::uint32_t Seen(std::uint64_t key);

    std::vector<std::uint64_t> keys_;  // open addressing; 0 is a free slot
    std::size_t used_ = 0;
    std::unordered_map<std::uint64_t, std::uint32_t> again_;  // keys given twice or more
};

}  // namespace kelvo::contacts_export
