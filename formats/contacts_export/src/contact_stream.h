// The contacts of a vCard or CSV file one after another, as its reader finds
// them; shared by ContactsReader and the readers of each format.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "kelvo/backupfile/reader.h"
#include "kelvo/contacts_export/contact_book.h"

namespace kelvo::contacts_export::detail {

class TextInput;

enum class Found { Device, Sim, End, Error };

class ContactStream {
public:
    virtual ~ContactStream() = default;
    // The next contact into `device` or `sim`; End at the end of the file,
    // Error with `report.error` set. Places that had none go to `report`.
    virtual Found Next(backupfile::DeviceContactRecord& device, backupfile::SimEntryRecord& sim,
                       ImportReport& report) = 0;
    // The line the last contact found starts on.
    virtual std::size_t line() const = 0;
};

// `charset`: what the file's text is in when it has no byte order mark;
// empty for UTF-8, else Windows-1252 (see charset.h).
std::unique_ptr<ContactStream> VCardContacts(TextInput& input, bool allOnSim,
                                             std::size_t contactBytes, std::string_view charset);
std::unique_ptr<ContactStream> CsvContacts(TextInput& input, bool allOnSim,
                                           std::size_t contactBytes, std::string_view charset);

}  // namespace kelvo::contacts_export::detail
