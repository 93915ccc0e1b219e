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
    std::string_view csvColumn;  // empty: not in CSV (streams)
};

std::span<const FieldRow> FieldMap();
// How many rows the table has.
inline constexpr std::size_t kFieldRowCount = 68;

// The row of a text field (1 to 48), a date (1, 2) or an extended property
// (0 to 12); null when there is none.
const FieldRow* FindRow(FieldKind kind, std::size_t index);

// "X-KELVO-" and the row's name in upper case: the property that carries the
// row's exact value when its standard place cannot ("X-KELVO-FILEAS").
std::string ExactPropertyName(const FieldRow& row);

// The row of the store's name ("FirstName"); null when there is none.
const FieldRow* FindRowNamed(std::string_view name);

// ---- what other programs write: read, never written ----

// A label another program puts on a property: Apple's itemN.X-ABLABEL
// ("_$!<Mobile>!$_", "Office"), Google's "Phone 1 - Type" ("Work Fax").
// Labels are compared in lower case without spaces, "_$!<" and ">!$_".
struct LabelRow {
    std::string_view label;     // "homefax"
    std::string_view property;  // the property it labels: "TEL", "X-ABDATE"
    std::string_view becomes;   // the property it stands for; empty: the same
    std::string_view types;     // TYPE values it adds, comma-separated
};
std::span<const LabelRow> Labels();
// The row for `label` (as written) on `property`; null when it has none.
const LabelRow* FindLabel(std::string_view property, std::string_view label);

// CSV columns of other address books. A column either gives its value to a
// row of the table, or makes a vCard property that is placed as a card's
// would be (typed numbers first, then the places left).
enum class ColumnRole : std::uint8_t {
    Row,        // the value of row `target` (a store's name)
    JoinsRow,   // joins row `target` on a new line ("Home Street 2")
    Property,   // property `target` (component `component`), types `types`
    Label,      // the label of its group's property
    Formatted,  // the group's whole address, used when it has no parts
    Nothing,    // holds nothing of a contact (Google's address "Type" of a group it labels)
};
struct ForeignColumn {
    // "#" stands for a group's number: "Phone # - Value" is "Phone 1 - Value",
    // "Phone 2 - Value", ...; the columns of one number make one property.
    std::string_view column;
    ColumnRole role;
    std::string_view target;
    int component = -1;
    std::string_view types;
};
std::span<const ForeignColumn> ForeignColumns();

// The column of a header, as found in ForeignColumns; `group` is the
// number "#" stood for (0 when the column has none).
struct FoundColumn {
    const ForeignColumn* column = nullptr;
    unsigned group = 0;
};
FoundColumn FindForeignColumn(std::string_view header);

// Values that other programs write into every contact and that say
// nothing ("Sensitivity" "Normal"): passed over, not reported.
bool SaysNothing(std::string_view column, std::string_view value);
// Whether some value of `column` says nothing, so that a reader of many
// rows asks SaysNothing only of those columns.
bool MaySayNothing(std::string_view column);

}  // namespace kelvo::contacts_export
