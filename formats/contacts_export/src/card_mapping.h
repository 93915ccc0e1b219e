// A backup file's records as vCards and back, following the mapping table.
#pragma once

#include <bitset>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "card.h"
#include "kelvo/backupfile/reader.h"
#include "kelvo/contacts_export/contact_book.h"
#include "kelvo/contacts_export/field_map.h"
#include "kelvo/contacts_export/vcard.h"
#include "vcard_syntax.h"

namespace kelvo::contacts_export::detail {

// The card of a device contact. Where a value would not come back exactly
// from its standard place, the card also carries the value's X-KELVO-<NAME>
// property, so an import gives back the very record.
Card DeviceCard(const backupfile::DeviceContactRecord& record, VCardVersion version);
// Whether every value of the record comes back from its standard place, so
// that its card needs no X-KELVO-<NAME> copy; false says only "look closer".
bool ComesBackWhole(const backupfile::DeviceContactRecord& record, VCardVersion version);
// The same card's lines, with `uid` first, appended to `out`: written as
// they are made when no value needs its exact copy, `lines` kept from card
// to card.
void AppendDeviceCard(const backupfile::DeviceContactRecord& record, VCardVersion version,
                      std::string_view uid, CardLines& lines, std::string& out);
Card SimCard(const backupfile::SimEntryRecord& entry, VCardVersion version);

struct CardContents {
    bool sim = false;  // the card is marked X-KELVO-SIM:1
    backupfile::DeviceContactRecord device;
    backupfile::SimEntryRecord simEntry;
};

// What a card holds. Properties with no place are named in `report`.
CardContents ReadCard(const Card& card, ImportReport& report);
// The same into `device` or `sim` (true: the card is a SIM entry), each
// filled anew in place.
bool ReadCard(const Card& card, ImportReport& report, backupfile::DeviceContactRecord& device,
              backupfile::SimEntryRecord& sim);

// A device contact being filled from properties, and which rows of the
// table are taken. The record is the caller's, emptied first and filled in
// place, its buffers kept from contact to contact.
struct Placing {
    explicit Placing(backupfile::DeviceContactRecord& into);
    backupfile::DeviceContactRecord& record;
    std::bitset<kFieldRowCount> taken;  // by row of the table
    std::optional<std::string> fn;
    bool sawN = false;
    // A value's text made on its way into the record.
    std::string scratch;
    std::vector<std::string_view> parts;  // of a structured value
    // The unescaped text of `value` in `scratch`.
    std::string_view Unescaped(std::string_view value);

    void Take(const FieldRow& row) { taken[static_cast<std::size_t>(&row - rows_)] = true; }
    bool Free(const FieldRow& row) const { return !taken[static_cast<std::size_t>(&row - rows_)]; }

private:
    const FieldRow* rows_;  // the table's first row
};

// Puts each property where the mapping gives it, in the order given, except
// that numbers with no free row of their own (untyped ones, a second mobile)
// wait until the typed ones have theirs and then take the places left, in
// their order. The label of a group (itemN.X-ABLABEL) types its group's
// properties. Gives the indexes, in order, of the properties left without a
// place; those that hold nothing of a contact (PRODID, X-KELVO-<NAME>) are
// passed over.
std::vector<std::size_t> PlaceProperties(Placing& placing, std::span<const Property> properties);

// A record as a new one is, its buffers kept.
void ClearRecord(backupfile::DeviceContactRecord& record);

// The name and first number of a contact, for a SIM entry made of it.
backupfile::SimEntryRecord SimEntryOf(const backupfile::DeviceContactRecord& record);

// The name a person reads ("Ada Lovelace", else the company, else an
// address or number) and the store's own "file as" name ("Lovelace, Ada").
std::u16string DisplayName(const backupfile::DeviceContactRecord& record);
std::u16string DefaultFileAs(const backupfile::DeviceContactRecord& record);

}  // namespace kelvo::contacts_export::detail
