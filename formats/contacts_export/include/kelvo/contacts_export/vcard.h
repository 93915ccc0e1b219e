// Contacts as vCard files: 4.0 (RFC 6350) and 3.0 (RFC 2426) written,
// 2.1, 3.0 and 4.0 read. UTF-8, CRLF line ends, lines folded at 75 octets.
#pragma once

#include <string>
#include <string_view>

#include "kelvo/contacts_export/contact_book.h"

namespace kelvo::contacts_export {

enum class VCardVersion { V4, V3 };

// One card per record of the chosen sections, device contacts first, each
// with its UID (ContactUids).
std::string WriteVCards(const ContactBook& book, Sections sections, VCardVersion version);

// One card, as WriteVCards writes it, with `uid` as its UID (none when
// empty).
std::string WriteVCard(const backupfile::DeviceContactRecord& record, VCardVersion version,
                       std::string_view uid);
std::string WriteVCard(const backupfile::SimEntryRecord& entry, VCardVersion version,
                       std::string_view uid);

// Every card of `file`; cards marked X-KELVO-SIM go to the SIM section,
// the others to the device section, or every card to the SIM section (its
// name and first number) when `allOnSim`. Texts are not cut here (see
// FitToBackup). On a problem the report holds the error and no contacts.
// Values that name no CHARSET are read in `charset` when it is given, else
// as UTF-8, or as Windows-1252 where they are not UTF-8 (report.readAs).
ImportReport ReadVCards(std::string_view file, bool allOnSim, std::string_view charset = {});

}  // namespace kelvo::contacts_export
