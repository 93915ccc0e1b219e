/*
 * Turns a contact book into display rows, one for each device contact and SIM entry. Field names
 * and vCard properties are first resolved to text indexes through the field map, then each device
 * record is read through those indexes. SIM entries carry their name and number directly and need
 * no lookup.
 */
#include "ContactRows.h"

#include <kelvo/contacts_export/field_map.h>

#include <string_view>

namespace kelvo::app {

namespace {

namespace ce = contacts_export;

// Text field index (1 to 48) of the store's name; 0 when the map has none.
std::size_t TextIndex(std::string_view name) {
    const ce::FieldRow* row = ce::FindRowNamed(name);
    return row != nullptr && row->kind == ce::FieldKind::Text ? row->index : 0;
}

// The text fields whose vCard property is `property`, in the map's order.
std::vector<std::size_t> TextsOf(std::string_view property) {
    std::vector<std::size_t> indexes;
    for (const ce::FieldRow& row : ce::FieldMap()) {
        if (row.kind == ce::FieldKind::Text && row.vcard4.property == property)
            indexes.push_back(row.index);
    }
    return indexes;
}

// Resolved once per ContactRowsOf call, so the field map is not searched again for each contact.
struct Fields {
    std::size_t fileAs = TextIndex("FileAs");
    std::size_t first = TextIndex("FirstName");
    std::size_t last = TextIndex("LastName");
    std::size_t company = TextIndex("CompanyName");
    std::vector<std::size_t> phones = TextsOf("TEL");
    std::vector<std::size_t> emails = TextsOf("EMAIL");
};

// Indexes count from 1: index 1 reads texts[0]. Index 0, which TextIndex gives for an unknown
// field, or one past the record's end yields the empty string. That string is static because a
// reference to it is returned.
const std::u16string& Text(const backupfile::DeviceContactRecord& record, std::size_t index) {
    static const std::u16string kNone;
    return index >= 1 && index <= record.texts.size() ? record.texts[index - 1] : kNone;
}

std::u16string FirstOf(const backupfile::DeviceContactRecord& record,
                       const std::vector<std::size_t>& indexes) {
    for (const std::size_t index : indexes) {
        if (!Text(record, index).empty()) return Text(record, index);
    }
    return {};
}

// With no "File As", "Ann" and "Lee" give "Ann Lee", while "Lee" alone gives "Lee" without a
// leading space.
std::u16string NameOf(const backupfile::DeviceContactRecord& record, const Fields& fields) {
    if (!Text(record, fields.fileAs).empty()) return Text(record, fields.fileAs);
    std::u16string name = Text(record, fields.first);
    const std::u16string& last = Text(record, fields.last);
    if (!name.empty() && !last.empty()) name += u' ';
    name += last;
    return name.empty() ? Text(record, fields.company) : name;
}

}  // namespace

std::vector<ContactRow> ContactRowsOf(const ce::ContactBook& book) {
    const Fields fields;
    std::vector<ContactRow> rows;
    // Nothing is filtered out, so a contact with no name, phone or e-mail still gets a row.
    rows.reserve(book.device.size() + book.sim.size());
    for (const backupfile::DeviceContactRecord& record : book.device) {
        rows.push_back({NameOf(record, fields), FirstOf(record, fields.phones),
                        FirstOf(record, fields.emails), false});
    }
    for (const backupfile::SimEntryRecord& entry : book.sim)
        rows.push_back({entry.name, entry.number, {}, true});
    return rows;
}

}  // namespace kelvo::app
