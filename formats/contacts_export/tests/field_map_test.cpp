// The mapping table gives every value of a backup record one place, in the
// contact store's own order and names, and docs/vcard.md shows the table.
#include "kelvo/contacts_export/field_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "handheld/pim/contact_fields.h"
#include "kelvo/backupfile/format.h"

namespace kelvo::contacts_export {
namespace {

std::string Place(const VCardPlace& place) {
    std::string text = std::string(place.property);
    if (!place.types.empty()) text += ";TYPE=" + std::string(place.types);
    if (place.component >= 0) text += " component " + std::to_string(place.component);
    if (place.rank > 1) text += " (rank " + std::to_string(place.rank) + ")";
    return text;
}

std::string What(const FieldRow& row) {
    switch (row.kind) {
        case FieldKind::Text:
            return "text " + std::to_string(row.index);
        case FieldKind::Date:
            return "date " + std::to_string(row.index);
        case FieldKind::Extended:
            return "extended " + std::to_string(row.index + 1);
        case FieldKind::Item:
            return "item value";
        case FieldKind::SimName:
            return "SIM name";
        case FieldKind::SimNumber:
            return "SIM number";
        case FieldKind::SimAddressType:
            return "SIM address type";
        case FieldKind::SimNumberingPlan:
            return "SIM numbering plan";
    }
    return {};
}

std::string DocLine(const FieldRow& row) {
    return "| " + What(row) + " | " + std::string(row.name) + " | `" + Place(row.vcard4) + "` | `" +
           Place(row.vcard3) + "` | " +
           (row.csvColumn.empty() ? std::string("(none)") : std::string(row.csvColumn)) + " |";
}

TEST(FieldMap, EveryValueOfARecordHasOneRowInTheStoresOrderAndNames) {
    for (std::size_t k = 1; k <= handheld::pim::kTextCount; ++k) {
        const FieldRow* row = FindRow(FieldKind::Text, k);
        ASSERT_NE(row, nullptr) << "text " << k;
        EXPECT_EQ(row->name, handheld::pim::kTextNames[k - 1]);
    }
    for (std::size_t d = 1; d <= handheld::pim::kDateCount; ++d) {
        const FieldRow* row = FindRow(FieldKind::Date, d);
        ASSERT_NE(row, nullptr) << "date " << d;
        EXPECT_EQ(row->name, handheld::pim::kDateNames[d - 1]);
    }
    for (std::size_t i = 0; i < backupfile::kExtendedPropertyCount; ++i) {
        const FieldRow* row = FindRow(FieldKind::Extended, i);
        ASSERT_NE(row, nullptr) << "extended " << i;
        EXPECT_EQ(row->name, handheld::pim::kExtendedProperties[i].name);
        EXPECT_EQ(backupfile::kExtendedProperties[i], handheld::pim::kExtendedProperties[i].id);
    }
    for (const FieldKind kind : {FieldKind::Item, FieldKind::SimName, FieldKind::SimNumber,
                                 FieldKind::SimAddressType, FieldKind::SimNumberingPlan})
        EXPECT_NE(FindRow(kind, 0), nullptr);
    EXPECT_EQ(FieldMap().size(), 48u + 2u + 13u + 1u + 4u);

    std::set<std::string> exact;
    for (const FieldRow& row : FieldMap())
        EXPECT_TRUE(exact.insert(ExactPropertyName(row)).second) << ExactPropertyName(row);
}

std::string LabelLine(const LabelRow& row) {
    const std::string property =
        row.property.empty() ? "any" : "`" + std::string(row.property) + "`";
    std::string placed = row.becomes.empty()
                             ? (row.property.empty() ? "its own" : std::string(row.property))
                             : std::string(row.becomes);
    if (!row.types.empty()) placed += " with TYPE=" + std::string(row.types);
    return "| " + std::string(row.label) + " | " + property + " | " + placed + " |";
}

std::string ColumnLine(const ForeignColumn& column) {
    std::string use;
    switch (column.role) {
        case ColumnRole::Row:
            use = std::string(column.target);
            break;
        case ColumnRole::JoinsRow:
            use = std::string(column.target) + " on a line of its own";
            break;
        case ColumnRole::Property:
            use = "`" + Place(VCardPlace{column.target, column.component, column.types, 1}) + "`";
            break;
        case ColumnRole::Label:
            use = "the label of the group";
            break;
        case ColumnRole::Formatted:
            use = "`" + Place(VCardPlace{column.target, column.component, "", 1}) +
                  "` when the group has no parts";
            break;
        case ColumnRole::Nothing:
            use = "nothing";
            break;
    }
    return "| " + std::string(column.column) + " | " + use + " |";
}

TEST(FieldMap, DocsShowTheTableAsTheCodeHasIt) {
    std::ifstream doc(KELVO_VCARD_DOC);
    ASSERT_TRUE(doc) << KELVO_VCARD_DOC;
    std::stringstream text;
    text << doc.rdbuf();
    std::string missing;
    for (const FieldRow& row : FieldMap())
        if (text.str().find(DocLine(row)) == std::string::npos) missing += DocLine(row) + "\n";
    EXPECT_EQ(missing, "") << "docs/vcard.md lacks these rows of the table";
    missing.clear();
    for (const LabelRow& row : Labels())
        if (text.str().find(LabelLine(row)) == std::string::npos) missing += LabelLine(row) + "\n";
    EXPECT_EQ(missing, "") << "docs/vcard.md lacks these labels";
    missing.clear();
    for (const ForeignColumn& column : ForeignColumns())
        if (text.str().find(ColumnLine(column)) == std::string::npos)
            missing += ColumnLine(column) + "\n";
    EXPECT_EQ(missing, "") << "docs/vcard.md lacks these columns";
}

}  // namespace
}  // namespace kelvo::contacts_export
