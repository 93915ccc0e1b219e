/*
 * Matches the columns of a CSV file to the fields of a contact and turns each row into a device
 * record or a SIM entry. The constructor sorts each heading once: a column of the program's own, a
 * known column of another program, or neither. Read() then works through a row by those uses.
 * Cells whose column names a field go straight in, while street lines to be joined and grouped
 * columns wait until the whole row has been seen; groups become vCard properties that
 * PlaceProperties() finds places for. A value left without a place is, as a rule, reported by its
 * column's name.
 */
#include "csv_columns.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base64.h"
#include "card.h"
#include "card_mapping.h"
#include "ole_date.h"
#include "utf.h"
#include "vcard_syntax.h"

namespace kelvo::contacts_export::detail {
namespace bf = backupfile;
namespace {

// Has to match the heading csv.cpp writes; finding it also marks the file as the program's own.
constexpr std::string_view kSimColumn = "Kelvo SIM";
// Google's separator of several values in one cell.
constexpr std::string_view kValueSeparator = " ::: ";

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::u16string Utf16(std::string_view text) {
    std::u16string out;
    Utf8ToUtf16(text, out);
    return out;
}

// The whole text, blanks at its ends aside, has to be the number: " 12 " gives 12, while "12a", an
// empty text and a value too large for the type give nothing.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    text = Trimmed(text);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// ISO dates, and the month/day/year the common format writes.
std::optional<double> ParseDate(std::string_view text) {
    text = Trimmed(text);
    if (const auto iso = ParseCalendarDate(text)) return iso;
    // "3/7/1985" is cut into 3, 7 and 1985 and parsed again as "1985-03-07".
    const std::size_t first = text.find('/');
    const std::size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto month = ParseNumber<unsigned>(text.substr(0, first));
    const auto day = ParseNumber<unsigned>(text.substr(first + 1, second - first - 1));
    const auto year = ParseNumber<unsigned>(text.substr(second + 1));
    if (!month || !day || !year || *year > 9999) return std::nullopt;
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04u-%02u-%02u", *year, *month, *day);
    return ParseCalendarDate(iso);
}

// Without `split` the cell is one value, untouched. Otherwise empty pieces are kept, so that the
// third value of one cell still goes with the third of another. The pieces are views into `value`,
// which has to outlive them.
std::vector<std::string_view> SplitValues(std::string_view value, bool split) {
    std::vector<std::string_view> values;
    if (!split) {
        values.push_back(value);
        return values;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t at = value.find(kValueSeparator, start);
        values.push_back(Trimmed(value.substr(start, at - start)));
        if (at == std::string_view::npos) break;
        start = at + kValueSeparator.size();
    }
    return values;
}

// Categories of other programs: Outlook's "Business;VIP", Google's
// "* myContacts ::: Friends" (the group every contact is in, and the star
// of the groups Google keeps itself, say nothing), as the store's one text.
std::string CategoriesText(std::string_view value) {
    // "* myContacts ::: Friends;VIP" has the pieces "* myContacts" and "Friends;VIP"; the first
    // says nothing, the second gives "Friends, VIP".
    std::string joined;
    for (std::string_view piece : SplitValues(value, true)) {
        std::size_t start = 0;
        while (start <= piece.size()) {
            std::size_t semicolon = piece.find(';', start);
            if (semicolon == std::string_view::npos) semicolon = piece.size();
            std::string_view category = Trimmed(piece.substr(start, semicolon - start));
            start = semicolon + 1;
            if (category.starts_with("* ")) category = Trimmed(category.substr(2));
            if (category.empty() || EqualsIgnoringCase(category, "myContacts") ||
                EqualsIgnoringCase(category, "My Contacts"))
                continue;
            if (!joined.empty()) joined += ", ";
            joined += category;
        }
    }
    return joined;
}

// Other programs' new lines as the handheld keeps them: CR LF.
std::string CrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // CR LF, a lone CR and a lone LF each come out as one CR LF, so existing pairs are not
    // doubled.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
            continue;
        }
        out += text[i];
    }
    return out;
}

bool IsSimRow(const FieldRow& row) {
    return row.kind == FieldKind::SimName || row.kind == FieldKind::SimNumber ||
           row.kind == FieldKind::SimAddressType || row.kind == FieldKind::SimNumberingPlan;
}

// Puts one value into the record or entry; false when it has no place there.
bool Place(const FieldRow& row, std::string_view value, bf::DeviceContactRecord& record,
           bf::SimEntryRecord& entry, bool sim, std::optional<std::u16string>& name) {
    // A value fits only a row of its own sort, SIM or device. The name is set aside in `name`, as
    // Read() can weigh it against the display name only once the record is filled.
    if (sim != IsSimRow(row)) {
        // A contact's "Name" is its display name, like FN.
        if (!sim && row.kind == FieldKind::SimName) {
            name = Utf16(value);
            return true;
        }
        return false;
    }
    switch (row.kind) {
        case FieldKind::Text:
            Utf8ToUtf16(value, record.texts[row.index - 1]);
            return true;
        case FieldKind::Date: {
            const auto date = ParseDate(value);
            // Text that cannot be read changes nothing, and this false lets the caller report the
            // column.
            if (!date) return false;
            (row.index == 1 ? record.firstDate : record.secondDate) = *date;
            return true;
        }
        case FieldKind::Item: {
            const auto item = ParseNumber<std::uint32_t>(value);
            if (!item) return false;
            record.itemValue = *item;
            return true;
        }
        case FieldKind::Extended: {
            bf::ExtendedValue& extended = record.extended[row.index];
            if (bf::IsStreamProperty(bf::kExtendedProperties[row.index])) {
                // A stream cell holds base64. An empty result leaves the property marked as not
                // present.
                auto bytes = Base64Decode(value);
                if (!bytes) return false;
                extended.bytes = std::move(*bytes);
                extended.present = !extended.bytes.empty();
                return true;
            }
            extended.present = true;
            Utf8ToUtf16(value, extended.text);
            return true;
        }
        case FieldKind::SimName:
            Utf8ToUtf16(value, entry.name);
            return true;
        case FieldKind::SimNumber:
            Utf8ToUtf16(value, entry.number);
            return true;
        case FieldKind::SimAddressType:
        case FieldKind::SimNumberingPlan: {
            const auto number = ParseNumber<std::uint32_t>(value);
            if (!number) return false;
            (row.kind == FieldKind::SimAddressType ? entry.addressType : entry.numberingPlan) =
                *number;
            return true;
        }
    }
    return false;
}

// The columns of one numbered group ("Address 1 - Street", "Address 1 -
// City", "Address 1 - Type") of one row, made into properties.
struct Group {
    // The lower-cased part of the heading before " - ", or the column's own name when it belongs
    // to no numbered group. `columns` holds indexes into `uses_`, in file order.
    std::string key;
    std::vector<std::size_t> columns;
};

// An address has seven components in vCard; the other structured property here, ORG, is given two.
std::size_t ComponentCount(std::string_view property) { return property == "ADR" ? 7 : 2; }

// "WORK,VOICE" becomes two TYPE parameters; an empty list adds none.
void AddTypeList(Property& property, std::string_view types) {
    std::size_t start = 0;
    while (start < types.size()) {
        std::size_t comma = types.find(',', start);
        if (comma == std::string_view::npos) comma = types.size();
        property.Add("TYPE", types.substr(start, comma - start));
        start = comma + 1;
    }
}

}  // namespace

CsvColumns::CsvColumns(const std::vector<std::string>& header) {
    for (std::size_t c = 0; c < header.size(); ++c) {
        Use use;
        use.name = header[c];
        use.maySayNothing = MaySayNothing(use.name);
        const std::string_view name = Trimmed(header[c]);
        if (EqualsIgnoringCase(name, kSimColumn)) {
            use.sim = true;
            // In a file with this column cells are taken as they stand: no splitting at " ::: ",
            // no change of line ends, no rewriting of categories.
            own_ = true;
            simColumn_ = c;
        }
        // One heading can stand for several rows, and a cell is offered to each of them in turn.
        for (const FieldRow& row : FieldMap())
            if (!row.csvColumn.empty() && EqualsIgnoringCase(row.csvColumn, name))
                use.rows.push_back(&row);
        if (use.rows.empty() && !use.sim) {
            const FoundColumn found = FindForeignColumn(name);
            use.foreign = found.column;
            // "Address 1 - Street" and "address 1 - City" both give "address 1" and so meet in one
            // group.
            if (found.column && found.group != 0)
                use.group = LowerCase(name.substr(0, name.find(" - ")));
        }
        uses_.push_back(std::move(use));
    }
}

// Known columns of other programs count even when Read() makes nothing of them.
bool CsvColumns::AnyKnown() const {
    return std::any_of(uses_.begin(), uses_.end(),
                       [](const Use& use) { return use.sim || !use.rows.empty() || use.foreign; });
}

bool CsvColumns::Read(const std::vector<std::string>& fields, bool allOnSim, ImportReport& report,
                      bf::DeviceContactRecord& device, bf::SimEntryRecord& entry) const {
    const bool simRow =
        simColumn_ && *simColumn_ < fields.size() && Trimmed(fields[*simColumn_]) == "1";
    // The entry is reused from row to row, so nothing of the last one may stay. The two numbers
    // stand unless the row has cells for them.
    entry.addressType = 2;
    entry.numberingPlan = 4;
    entry.name.clear();
    entry.number.clear();
    Placing placing(device);
    bf::DeviceContactRecord& record = placing.record;
    std::optional<std::u16string> name;
    bool fileAsGiven = false;
    const bool split = !own_;
    const auto value = [&](std::size_t c) -> std::string_view {
        // A row shorter than the header reads as if its missing cells were empty.
        return c < fields.size() ? std::string_view(fields[c]) : std::string_view();
    };
    // Device columns of a SIM row: its name written again for programs that
    // know no "Name" column says nothing.
    std::vector<std::size_t> simRowExtras;
    std::vector<std::size_t> joins;
    std::vector<Group> groups;

    for (std::size_t c = 0; c < uses_.size(); ++c) {
        const Use& use = uses_[c];
        // An empty cell is passed over before it can take a place, so a later column of the same
        // name may still fill it.
        if (value(c).empty() || use.sim || (use.maySayNothing && SaysNothing(use.name, value(c))))
            continue;
        // `text` may point into this string, so the string has to live through the whole pass.
        const std::string foreignText = own_ ? std::string() : CrLf(value(c));
        const std::string_view text = own_ ? value(c) : std::string_view(foreignText);
        if (!use.rows.empty()) {
            bool placed = false;
            // A place is filled by the first column that names it; columns
            // after it with the same name are left out, and named.
            for (const FieldRow* row : use.rows) {
                if (!placing.Free(*row)) continue;
                const bool categories = split && row->kind == FieldKind::Text && row->index == 45;
                const std::string categoriesText = categories ? CategoriesText(text) : "";
                if (Place(*row, categories ? std::string_view(categoriesText) : text, record, entry,
                          simRow, name)) {
                    placed = true;
                    placing.Take(*row);
                }
                // Index 25 is texts[24], the text that the end of Read() otherwise fills by
                // itself.
                fileAsGiven = fileAsGiven || (row->kind == FieldKind::Text && row->index == 25);
            }
            // On a SIM row the verdict waits until entry.name is known, whatever the order of the
            // columns.
            if (!placed && simRow)
                simRowExtras.push_back(c);
            else if (!placed)
                report.LeaveOut(use.name);
            continue;
        }
        if (!use.foreign || simRow) {
            report.LeaveOut(use.name);
            continue;
        }
        const ForeignColumn& column = *use.foreign;
        switch (column.role) {
            case ColumnRole::Row: {
                // The target of such a column has to name a row of the field map, since the row is
                // used at once.
                const FieldRow* row = FindRowNamed(column.target);
                const bool categories = row->kind == FieldKind::Text && row->index == 45;
                const std::string categoriesText = categories ? CategoriesText(text) : "";
                // The name is held in `name` and not in the record, so that is what tells whether
                // it is taken.
                const bool free = row->kind == FieldKind::SimName ? !name : placing.Free(*row);
                if (free && Place(*row, categories ? std::string_view(categoriesText) : text,
                                  record, entry, false, name))
                    placing.Take(*row);
                else
                    report.LeaveOut(use.name);
                break;
            }
            case ColumnRole::JoinsRow:
                joins.push_back(c);
                break;
            case ColumnRole::Nothing:
                break;
            case ColumnRole::Property:
            case ColumnRole::Label:
            case ColumnRole::Formatted: {
                const std::string key = use.group.empty() ? use.name : use.group;
                auto group = std::find_if(groups.begin(), groups.end(),
                                          [&](const Group& g) { return g.key == key; });
                if (group == groups.end()) group = groups.insert(groups.end(), Group{key, {}});
                group->columns.push_back(c);
                break;
            }
        }
    }

    if (simRow) {
        // Compared with the cell as it stands, which works because a SIM row is found only in a
        // file of the program's own, where cells are placed unchanged.
        for (const std::size_t c : simRowExtras)
            if (Utf16(value(c)) != entry.name) report.LeaveOut(uses_[c].name);
        return true;
    }

    // Outlook's second and third street lines and PO box, on lines of their
    // own below the street.
    for (const std::size_t c : joins) {
        const FieldRow* row = FindRowNamed(uses_[c].foreign->target);
        // Done after the first pass, so a street cell is already in wherever its column stood:
        // "Main St 1" and "Flat 2" become two lines. With no street the first joined text starts
        // without a line end.
        std::u16string& street = record.texts[row->index - 1];
        if (!street.empty()) street += u"\r\n";
        street += Utf16(CrLf(value(c)));
        // Marks the street as filled even when only a joined line gave it.
        placing.Take(*row);
    }

    // Each group as its properties: one per value of a cell split at " ::: ".
    std::vector<Property> properties;
    std::vector<std::string> propertyColumns;  // the column to name when one has no place
    for (const Group& group : groups) {
        std::vector<std::string_view> labels;
        std::size_t labelColumn = 0;
        for (const std::size_t c : group.columns) {
            if (uses_[c].foreign->role != ColumnRole::Label) continue;
            labels = SplitValues(value(c), split);
            labelColumn = c;
        }
        // The group's properties in the order their columns come.
        std::vector<std::string_view> targets;
        for (const std::size_t c : group.columns) {
            const ForeignColumn& column = *uses_[c].foreign;
            if ((column.role == ColumnRole::Property || column.role == ColumnRole::Formatted) &&
                std::find(targets.begin(), targets.end(), column.target) == targets.end())
                targets.push_back(column.target);
        }
        bool labelUnknown = false;
        for (const std::string_view target : targets) {
            const bool structured = target == "ADR" || target == "ORG";
            // By value of the split cells: the components, or the one value.
            std::vector<std::vector<std::string_view>> parts;
            std::string firstColumn;
            for (const std::size_t c : group.columns) {
                const ForeignColumn& column = *uses_[c].foreign;
                if (column.role != ColumnRole::Property || column.target != target) continue;
                const std::vector<std::string_view> values = SplitValues(value(c), split);
                if (parts.size() < values.size()) parts.resize(values.size());
                for (std::size_t k = 0; k < values.size(); ++k) {
                    auto& components = parts[k];
                    components.resize(structured ? ComponentCount(target) : 1);
                    components[structured ? static_cast<std::size_t>(column.component) : 0] =
                        values[k];
                }
                if (firstColumn.empty()) firstColumn = uses_[c].name;
            }
            // Google's whole address stands in for parts it did not fill.
            for (const std::size_t c : group.columns) {
                // A pass of its own after the parts, so the whole address goes in only where each
                // component is still empty, wherever its column stands.
                const ForeignColumn& column = *uses_[c].foreign;
                if (column.role != ColumnRole::Formatted || column.target != target) continue;
                const std::vector<std::string_view> values = SplitValues(value(c), split);
                if (parts.size() < values.size()) parts.resize(values.size());
                for (std::size_t k = 0; k < values.size(); ++k) {
                    auto& components = parts[k];
                    components.resize(ComponentCount(target));
                    const bool any =
                        std::any_of(components.begin(), components.end(),
                                    [](std::string_view part) { return !part.empty(); });
                    if (!any) components[static_cast<std::size_t>(column.component)] = values[k];
                }
                if (firstColumn.empty()) firstColumn = uses_[c].name;
            }
            std::string_view types;
            for (const std::size_t c : group.columns)
                if (uses_[c].foreign->role == ColumnRole::Property &&
                    uses_[c].foreign->target == target)
                    types = uses_[c].foreign->types;
            for (std::size_t k = 0; k < parts.size(); ++k) {
                const auto& components = parts[k];
                if (std::all_of(components.begin(), components.end(),
                                [](std::string_view part) { return part.empty(); }))
                    continue;
                Property property;
                property.name = std::string(target);
                for (std::size_t p = 0; p < components.size(); ++p) {
                    if (p != 0) property.value += ';';
                    // Each component is escaped on its own and the ';' between them is added apart
                    // from that, so the separators themselves are not escaped.
                    property.value += EscapeText(components[p]);
                }
                AddTypeList(property, types);
                // With as many labels as values each value has its own; otherwise the first label
                // serves for all. "Work" next to two numbers marks both.
                const std::string_view label = labels.empty()
                                                   ? std::string_view()
                                                   : labels[labels.size() == parts.size() ? k : 0];
                if (!label.empty()) {
                    if (const LabelRow* row = FindLabel(property.name, label)) {
                        if (!row->becomes.empty()) property.name = std::string(row->becomes);
                        AddTypeList(property, row->types);
                    } else {
                        // The value is kept with the types of its column; only the label is
                        // reported, once for the group.
                        labelUnknown = true;
                    }
                }
                properties.push_back(std::move(property));
                propertyColumns.push_back(firstColumn);
            }
        }
        if (labelUnknown) report.LeaveOut(uses_[labelColumn].name);
    }
    // Gives back the indexes of properties left without a place; `propertyColumns` was filled in
    // step with `properties`, so an index finds the column to name.
    for (const std::size_t i : PlaceProperties(placing, properties))
        report.LeaveOut(propertyColumns[i]);

    if (!fileAsGiven) {
        // Has to follow the placing, as the display name is made from the filled record. A name
        // "Al" beside a display name "Alan Smith" is kept as the "file as" text; a name that is
        // missing, empty or equal to the display name gives way to DefaultFileAs().
        const std::u16string display = DisplayName(record);
        record.texts[24] =
            !name || name->empty() || *name == display ? DefaultFileAs(record) : *name;
    }
    record.texts[bf::kTextFieldCount - 1] = record.texts[24];
    if (allOnSim) {
        // Replaces the whole entry, start values included, with one made from the finished record.
        // A name that was given goes before the one SimEntryOf() chose.
        entry = SimEntryOf(record);
        if (name && !name->empty()) entry.name = *name;
        return true;
    }
    return false;
}

}  // namespace kelvo::contacts_export::detail
