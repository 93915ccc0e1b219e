// Where every value of a backup file's records goes in a vCard and in a CSV
// file, and where it comes back from: the one table of the mapping.
//
// A device contact record holds 48 text fields (the 49th repeats the 25th),
// two dates, the item value and 13 extended properties; a SIM entry record a
// name, a number, an address type and a numbering plan. Each has one row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kelvo::contacts_export {

enum class FieldKind : std::uint8_t {
    Text,      // text field `index` (1 to 48) of a device contact
    Date,      // date `index` (1 birthday, 2 anniversary)
    Extended,  // extended property `index` (0 to 12, in file order)
    Item,      // the item value
    SimName,
    SimNumber,
    SimAddressType,
    SimNumberingPlan,
};

// One place in a vCard.
struct VCardPlace {
    std::string_view property;  // upper case: "TEL", "N", "X-KELVO-OFFICELOCATION"
    // Structured value (N, ORG, ADR): the component; -1 for the whole value.
    int component = -1;
    // TYPE values, lower case, comma-separated; all must be on a property
    // for it to land in this row.
    std::string_view types;
    // Several rows with the same property and types take the properties in
    // turn: the first such property goes to rank 1, the next to rank 2.
    int rank = 1;
};

struct FieldRow {
    FieldKind kind;
    std::size_t index;      // see FieldKind
    std::string_view name;  // the contact store's name: "FirstName", "Picture"
    VCardPlace vcard4;
    VCardPlace vcard3;
    std::string_view csvColumn;
};

std::span<const FieldRow> FieldMap();

// The row of a text field (1 to 48), a date (1, 2) or an extended property
// (0 to 12); null when there is none.
const FieldRow* FindRow(FieldKind kind, std::size_t index);

// "X-KELVO-" and the row's name in upper case: the property that carries the
// row's exact value when its standard place cannot ("X-KELVO-FILEAS").
std::string ExactPropertyName(const FieldRow& row);

}  // namespace kelvo::contacts_export
