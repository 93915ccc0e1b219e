// A backup's contacts as the cards a push writes, and the cards of a pull
// as a backup's contacts, through the vCard mapping of docs/vcard.md.
#pragma once

#include <kelvo/carddav/address_book.h>
#include <kelvo/carddav/sync_plan.h>
#include <kelvo/contacts_export/contact_book.h>
#include <kelvo/contacts_export/vcard.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvo::carddav {

// vCard 3.0 unless the book names 4.0 and not 3.0 among the versions it
// takes (Radicale keeps 4.0 data URIs of pictures badly; 3.0 is what most
// servers and phones read).
contacts_export::VCardVersion PushVersion(const std::vector<std::string>& bookVersions);

// Every contact of the book, device contacts and then SIM entries, as a card
// with its UID and fingerprint.
std::vector<LocalCard> CardsOfBook(const contacts_export::ContactBook& book,
                                   contacts_export::VCardVersion version);

// What a card says, for telling whether it changed: a digest of the card as
// it would be written without its UID and item value (a restore gives
// contacts new item values).
std::string Fingerprint(const backupfile::DeviceContactRecord& record,
                        contacts_export::VCardVersion version);
std::string Fingerprint(const backupfile::SimEntryRecord& entry,
                        contacts_export::VCardVersion version);

// A card read from the server, as a contact of a backup. `contact` holds
// one record on success; otherwise `report.error` says why it was refused.
struct ServerContact {
    std::string uid;
    std::string fingerprint;
    contacts_export::ImportReport report;
};
ServerContact ContactOfCard(std::string_view card, contacts_export::VCardVersion version);

// The cards of a pull as a backup's contacts (device contacts, then SIM
// entries, in the cards' order) and the record of each card, holding the
// UID a push of that contact will carry; a card that does not read is named
// with the reason and left out. `known` keeps the origin of cards a push made.
struct PulledBook {
    contacts_export::ContactBook contacts;
    std::vector<std::pair<std::string, std::string>> unreadable;  // href, why
    std::vector<std::pair<std::string, std::size_t>> leftOut;     // as the import counts them
    std::size_t cutTexts = 0;
    std::vector<SyncRecord> records;
};
PulledBook BookOfCards(std::span<const FetchedCard> cards, contacts_export::VCardVersion version,
                       std::span<const SyncRecord> known);

}  // namespace kelvo::carddav
