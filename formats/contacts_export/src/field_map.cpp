// The mapping table. Standard vCard properties wherever one fits (RFC 6350
// for 4.0, RFC 2426 for 3.0), widely read extensions next (X-ANNIVERSARY,
// X-PHONETIC-*), X-KELVO-<NAME> only for what has no place elsewhere. CSV
// columns are those of the common address-book import format.
#include "kelvo/contacts_export/field_map.h"

#include <algorithm>
#include <optional>
#include <string>

namespace kelvo::contacts_export {
namespace {

using K = FieldKind;

// A row whose place is the same in both vCard versions.
constexpr FieldRow Same(K kind, std::size_t index, std::string_view name, VCardPlace place,
                        std::string_view column) {
    // The order of the two places matters: the first is the one for 4.0, the second the one for
    // 3.0. Rows where the versions differ, such as "Spouse" (RELATED against X-KELVO-SPOUSE), are
    // spelled out in the table instead of going through here.
    return FieldRow{kind, index, name, place, place, column};
}

// A component of -1 means the property's value is taken whole, not one part of a structured value.
// Two rows may still name the same property this way, as "FileAs" and "SimName" both do with FN,
// so the place alone does not identify a row.
constexpr VCardPlace Own(std::string_view property) { return VCardPlace{property, -1, "", 1}; }
// The component counts from 0 in the order vCard fixes for the structured value: N is family,
// given, additional, prefix, suffix, which is why "LastName" has 0 and "Title" has 3. The parts of
// one address share property and types and differ only here, while the types keep the home, work
// and other addresses apart.
constexpr VCardPlace Component(std::string_view property, int component,
                               std::string_view types = "") {
    return VCardPlace{property, component, types, 1};
}
// The rank separates rows that have the same property and the same types: "HomeTelephoneNumber"
// and "Home2TelephoneNumber" are both TEL with "home", at ranks 1 and 2. Several types stand in
// one comma-separated list, as in "home,fax".
constexpr VCardPlace Typed(std::string_view property, std::string_view types, int rank = 1) {
    return VCardPlace{property, -1, types, rank};
}

// Both lookups by row return the first match, so a name, and likewise a pair of kind and index,
// must occur only once. Column names need not be unique: "Mobile Phone" serves a device row and a
// SIM row, and an empty column marks a row that has none.
constexpr auto kRows = std::to_array<FieldRow>({
    Same(K::Text, 1, "Title", Component("N", 3), "Title"),
    Same(K::Text, 2, "FirstName", Component("N", 1), "First Name"),
    Same(K::Text, 3, "MiddleName", Component("N", 2), "Middle Name"),
    Same(K::Text, 4, "LastName", Component("N", 0), "Last Name"),
    Same(K::Text, 5, "Suffix", Component("N", 4), "Suffix"),
    Same(K::Text, 6, "Nickname", Own("NICKNAME"), "Nickname"),
    Same(K::Text, 7, "CompanyName", Component("ORG", 0), "Company"),
    Same(K::Text, 8, "Department", Component("ORG", 1), "Department"),
    Same(K::Text, 9, "JobTitle", Own("TITLE"), "Job Title"),
    Same(K::Text, 10, "OfficeLocation", Own("X-KELVO-OFFICELOCATION"), "Office Location"),
    Same(K::Text, 11, "MobileTelephoneNumber", Typed("TEL", "cell"), "Mobile Phone"),
    Same(K::Text, 12, "HomeTelephoneNumber", Typed("TEL", "home"), "Home Phone"),
    Same(K::Text, 13, "Home2TelephoneNumber", Typed("TEL", "home", 2), "Home Phone 2"),
    Same(K::Text, 14, "BusinessTelephoneNumber", Typed("TEL", "work"), "Business Phone"),
    Same(K::Text, 15, "Business2TelephoneNumber", Typed("TEL", "work", 2), "Business Phone 2"),
    Same(K::Text, 16, "HomeFaxNumber", Typed("TEL", "home,fax"), "Home Fax"),
    Same(K::Text, 17, "BusinessFaxNumber", Typed("TEL", "work,fax"), "Business Fax"),
    Same(K::Text, 18, "CarTelephoneNumber", Typed("TEL", "car"), "Car Phone"),
    Same(K::Text, 19, "PagerNumber", Typed("TEL", "pager"), "Pager"),
    Same(K::Text, 20, "RadioTelephoneNumber", Typed("TEL", "x-radio"), "Radio Phone"),
    {K::Text, 21, "Email1Address", Typed("EMAIL", "", 1), Typed("EMAIL", "internet", 1),
     "E-mail Address"},
    {K::Text, 22, "Email2Address", Typed("EMAIL", "", 2), Typed("EMAIL", "internet", 2),
     "E-mail 2 Address"},
    {K::Text, 23, "Email3Address", Typed("EMAIL", "", 3), Typed("EMAIL", "internet", 3),
     "E-mail 3 Address"},
    Same(K::Text, 24, "WebPage", Own("URL"), "Web Page"),
    // FN is the name a person reads; the store's "file as" name comes back
    // from it (or from the name's parts when FN is the plain display name).
    Same(K::Text, 25, "FileAs", Own("FN"), "File As"),
    Same(K::Text, 26, "HomeAddressStreet", Component("ADR", 2, "home"), "Home Street"),
    Same(K::Text, 27, "HomeAddressCity", Component("ADR", 3, "home"), "Home City"),
    Same(K::Text, 28, "HomeAddressState", Component("ADR", 4, "home"), "Home State"),
    Same(K::Text, 29, "HomeAddressPostalCode", Component("ADR", 5, "home"), "Home Postal Code"),
    Same(K::Text, 30, "HomeAddressCountry", Component("ADR", 6, "home"), "Home Country/Region"),
    Same(K::Text, 31, "BusinessAddressStreet", Component("ADR", 2, "work"), "Business Street"),
    Same(K::Text, 32, "BusinessAddressCity", Component("ADR", 3, "work"), "Business City"),
    Same(K::Text, 33, "BusinessAddressState", Component("ADR", 4, "work"), "Business State"),
    Same(K::Text, 34, "BusinessAddressPostalCode", Component("ADR", 5, "work"),
         "Business Postal Code"),
    Same(K::Text, 35, "BusinessAddressCountry", Component("ADR", 6, "work"),
         "Business Country/Region"),
    Same(K::Text, 36, "OtherAddressStreet", Component("ADR", 2, "other"), "Other Street"),
    Same(K::Text, 37, "OtherAddressCity", Component("ADR", 3, "other"), "Other City"),
    Same(K::Text, 38, "OtherAddressState", Component("ADR", 4, "other"), "Other State"),
    Same(K::Text, 39, "OtherAddressPostalCode", Component("ADR", 5, "other"), "Other Postal Code"),
    Same(K::Text, 40, "OtherAddressCountry", Component("ADR", 6, "other"), "Other Country/Region"),
    Same(K::Text, 41, "AssistantName", Own("X-KELVO-ASSISTANTNAME"), "Assistant's Name"),
    Same(K::Text, 42, "AssistantTelephoneNumber", Typed("TEL", "x-assistant"), "Assistant's Phone"),
    {K::Text, 43, "Spouse", Typed("RELATED", "spouse"), Own("X-KELVO-SPOUSE"), "Spouse"},
    {K::Text, 44, "Children", Typed("RELATED", "child"), Own("X-KELVO-CHILDREN"), "Children"},
    Same(K::Text, 45, "Categories", Own("CATEGORIES"), "Categories"),
    Same(K::Text, 46, "YomiFirstName", Own("X-PHONETIC-FIRST-NAME"), "Yomi First Name"),
    Same(K::Text, 47, "YomiLastName", Own("X-PHONETIC-LAST-NAME"), "Yomi Last Name"),
    Same(K::Text, 48, "Body", Own("NOTE"), "Notes"),

    Same(K::Date, 1, "Birthday", Own("BDAY"), "Birthday"),
    {K::Date, 2, "Anniversary", Own("ANNIVERSARY"), Own("X-ANNIVERSARY"), "Anniversary"},
    Same(K::Item, 0, "Item", Own("X-KELVO-ITEM"), "Kelvo Item"),

    Same(K::Extended, 0, "Ringtone", Own("X-KELVO-RINGTONE"), "Kelvo Ringtone"),
    // A picture in a format other programs show; any other bytes go to
    // X-KELVO-PICTURE (see the writer). Streams have no CSV column: a cell
    // holds at most 32,767 characters in spreadsheets.
    Same(K::Extended, 1, "Picture", Own("PHOTO"), ""),
    Same(K::Extended, 2, "CustomerId", Own("X-KELVO-CUSTOMERID"), "Customer ID"),
    Same(K::Extended, 3, "RingtoneData", Own("X-KELVO-RINGTONEDATA"), ""),
    Same(K::Extended, 4, "ManagerName", Own("X-KELVO-MANAGERNAME"), "Manager's Name"),
    Same(K::Extended, 5, "AccountName", Own("X-KELVO-ACCOUNTNAME"), "Account"),
    Same(K::Extended, 6, "GovernmentId", Own("X-KELVO-GOVERNMENTID"), "Government ID Number"),
    Same(K::Extended, 7, "Hobbies", Own("X-KELVO-HOBBIES"), "Hobby"),
    Same(K::Extended, 8, "SmsAddress", Own("X-KELVO-SMSADDRESS"), "Kelvo SMS Address"),
    Same(K::Extended, 9, "CompanyTelephoneNumber", Typed("TEL", "work,x-company"),
         "Company Main Phone"),
    Same(K::Extended, 10, "IM1Address", Typed("IMPP", "", 1), "IM Address"),
    Same(K::Extended, 11, "IM2Address", Typed("IMPP", "", 2), "IM 2 Address"),
    Same(K::Extended, 12, "IM3Address", Typed("IMPP", "", 3), "IM 3 Address"),

    Same(K::SimName, 0, "SimName", Own("FN"), "Name"),
    Same(K::SimNumber, 0, "SimNumber", Typed("TEL", "cell"), "Mobile Phone"),
    // Parameters of X-KELVO-SIM:1, the mark of a SIM entry.
    Same(K::SimAddressType, 0, "SimAddressType", Own("X-KELVO-SIM"), "Kelvo SIM Address Type"),
    Same(K::SimNumberingPlan, 0, "SimNumberingPlan", Own("X-KELVO-SIM"),
         "Kelvo SIM Numbering Plan"),
});

using R = ColumnRole;

// Apple's labels and Google's types. "home", "work" and "other" label any
// property; a number labelled "other" is an untyped number.
constexpr auto kLabels = std::to_array<LabelRow>({
    {"mobile", "TEL", "", "cell"},
    {"iphone", "TEL", "", "cell"},
    {"workmobile", "TEL", "", "cell"},
    {"homefax", "TEL", "", "home,fax"},
    {"workfax", "TEL", "", "work,fax"},
    {"otherfax", "TEL", "", "fax"},
    {"fax", "TEL", "", "fax"},
    {"pager", "TEL", "", "pager"},
    {"workpager", "TEL", "", "pager"},
    {"main", "TEL", "", "work,x-company"},
    {"companymain", "TEL", "", "work,x-company"},
    {"car", "TEL", "", "car"},
    {"radio", "TEL", "", "x-radio"},
    {"assistant", "TEL", "", "x-assistant"},
    {"googlevoice", "TEL", "", ""},
    {"anniversary", "X-ABDATE", "ANNIVERSARY", ""},
    {"spouse", "X-ABRELATEDNAMES", "RELATED", "spouse"},
    {"partner", "X-ABRELATEDNAMES", "RELATED", "spouse"},
    {"domesticpartner", "X-ABRELATEDNAMES", "RELATED", "spouse"},
    {"child", "X-ABRELATEDNAMES", "RELATED", "child"},
    {"assistant", "X-ABRELATEDNAMES", "X-KELVO-ASSISTANTNAME", ""},
    {"manager", "X-ABRELATEDNAMES", "X-KELVO-MANAGERNAME", ""},
    {"homepage", "URL", "", ""},
    {"profile", "URL", "", ""},
    {"blog", "URL", "", ""},
    {"ftp", "URL", "", ""},
    {"home", "", "", "home"},
    {"work", "", "", "work"},
    {"other", "", "", "other"},
});

// Google's two header sets (the older "Given Name", "Group Membership", the
// newer "Phonetic First Name", "Labels"), Outlook's columns beyond the
// table's own, and older names of both.
constexpr auto kForeignColumns = std::to_array<ForeignColumn>({
    {"Given Name", R::Row, "FirstName", -1, ""},
    {"Additional Name", R::Row, "MiddleName", -1, ""},
    {"Family Name", R::Row, "LastName", -1, ""},
    {"Name Prefix", R::Row, "Title", -1, ""},
    {"Name Suffix", R::Row, "Suffix", -1, ""},
    {"Given Name Yomi", R::Row, "YomiFirstName", -1, ""},
    {"Family Name Yomi", R::Row, "YomiLastName", -1, ""},
    {"Phonetic First Name", R::Row, "YomiFirstName", -1, ""},
    {"Phonetic Last Name", R::Row, "YomiLastName", -1, ""},
    {"Organization Name", R::Row, "CompanyName", -1, ""},
    {"Organization Title", R::Row, "JobTitle", -1, ""},
    {"Organization Department", R::Row, "Department", -1, ""},
    {"Group Membership", R::Row, "Categories", -1, ""},
    {"Labels", R::Row, "Categories", -1, ""},
    {"Note", R::Row, "Body", -1, ""},
    {"Email", R::Row, "Email1Address", -1, ""},
    {"Display Name", R::Row, "SimName", -1, ""},
    {"Home Country", R::Row, "HomeAddressCountry", -1, ""},
    {"Business Country", R::Row, "BusinessAddressCountry", -1, ""},
    {"Other Country", R::Row, "OtherAddressCountry", -1, ""},
    // Our own files before streams were left out of CSV.
    {"Kelvo Picture", R::Row, "Picture", -1, ""},
    {"Kelvo Ringtone Data", R::Row, "RingtoneData", -1, ""},

    {"Home Street 2", R::JoinsRow, "HomeAddressStreet", -1, ""},
    {"Home Street 3", R::JoinsRow, "HomeAddressStreet", -1, ""},
    {"Home Address PO Box", R::JoinsRow, "HomeAddressStreet", -1, ""},
    {"Business Street 2", R::JoinsRow, "BusinessAddressStreet", -1, ""},
    {"Business Street 3", R::JoinsRow, "BusinessAddressStreet", -1, ""},
    {"Business Address PO Box", R::JoinsRow, "BusinessAddressStreet", -1, ""},
    {"Other Street 2", R::JoinsRow, "OtherAddressStreet", -1, ""},
    {"Other Street 3", R::JoinsRow, "OtherAddressStreet", -1, ""},
    {"Other Address PO Box", R::JoinsRow, "OtherAddressStreet", -1, ""},

    {"Other Phone", R::Property, "TEL", -1, ""},
    {"Primary Phone", R::Property, "TEL", -1, ""},
    {"Callback", R::Property, "TEL", -1, ""},
    {"ISDN", R::Property, "TEL", -1, ""},
    {"TTY/TDD Phone", R::Property, "TEL", -1, ""},
    {"Other Fax", R::Property, "TEL", -1, "fax"},

    {"E-mail # - Value", R::Property, "EMAIL", -1, ""},
    {"E-mail # - Type", R::Label, "", -1, ""},
    {"E-mail # - Label", R::Label, "", -1, ""},
    {"Phone # - Value", R::Property, "TEL", -1, ""},
    {"Phone # - Type", R::Label, "", -1, ""},
    {"Phone # - Label", R::Label, "", -1, ""},
    {"Address # - PO Box", R::Property, "ADR", 0, ""},
    {"Address # - Extended Address", R::Property, "ADR", 1, ""},
    {"Address # - Street", R::Property, "ADR", 2, ""},
    {"Address # - City", R::Property, "ADR", 3, ""},
    {"Address # - Region", R::Property, "ADR", 4, ""},
    {"Address # - Postal Code", R::Property, "ADR", 5, ""},
    {"Address # - Country", R::Property, "ADR", 6, ""},
    {"Address # - Formatted", R::Formatted, "ADR", 2, ""},
    {"Address # - Type", R::Label, "", -1, ""},
    {"Address # - Label", R::Label, "", -1, ""},
    {"Organization # - Name", R::Property, "ORG", 0, ""},
    {"Organization # - Department", R::Property, "ORG", 1, ""},
    {"Organization # - Title", R::Property, "TITLE", -1, ""},
    {"Organization # - Location", R::Row, "OfficeLocation", -1, ""},
    {"Organization # - Type", R::Nothing, "", -1, ""},
    {"Organization # - Label", R::Nothing, "", -1, ""},
    {"Website # - Value", R::Property, "URL", -1, ""},
    {"Website # - Type", R::Label, "", -1, ""},
    {"Website # - Label", R::Label, "", -1, ""},
    {"Event # - Value", R::Property, "X-ABDATE", -1, ""},
    {"Event # - Type", R::Label, "", -1, ""},
    {"Event # - Label", R::Label, "", -1, ""},
    {"Relation # - Value", R::Property, "X-ABRELATEDNAMES", -1, ""},
    {"Relation # - Type", R::Label, "", -1, ""},
    {"Relation # - Label", R::Label, "", -1, ""},
    {"IM # - Value", R::Property, "IMPP", -1, ""},
    {"IM # - Type", R::Label, "", -1, ""},
    {"IM # - Label", R::Label, "", -1, ""},
});

// A pair counts only as a whole: "Normal" is empty talk under "Priority" but real text under
// "Notes". This is separate from the column role of the same name, which drops a column whatever
// it holds.
struct Nothing {
    std::string_view column;
    std::string_view value;
};

// Outlook writes these into every contact, and "0/0/00" for no date.
constexpr auto kSayNothing = std::to_array<Nothing>({
    {"Gender", "Unspecified"},
    {"Priority", "Normal"},
    {"Sensitivity", "Normal"},
    {"Private", "False"},
    {"E-mail Type", "SMTP"},
    {"E-mail 2 Type", "SMTP"},
    {"E-mail 3 Type", "SMTP"},
    {"Birthday", "0/0/00"},
    {"Anniversary", "0/0/00"},
});

// Only ASCII letters change. The bytes of UTF-8 sequences pass through untouched and the result
// does not depend on the locale, but accented capitals and their small forms therefore stay
// different.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes have to be compared first: this form of std::equal reads as many characters from b
    // as a has, and would run past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

// Returns a view into the caller's text, so it lives no longer than that text does. Spaces and
// tabs go from both ends, line breaks stay, and a text of blanks alone becomes empty.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// "_$!<HomeFAX>!$_" and "Home Fax" are both "homefax"; Google marks the
// preferred value "* Mobile".
std::string LabelKey(std::string_view label) {
    // Trimming comes first because the two tests that follow look at the very start and end of the
    // label; a leading blank would hide both the star and the wrapper.
    label = Trim(label);
    if (label.starts_with("* ")) label.remove_prefix(2);
    // The wrapper is four characters on each side, so "_$!<HomeFAX>!$_" with its 15 characters
    // leaves 7 from position 4, "HomeFAX". The two marks cannot overlap, so a label that passes
    // both tests has at least 8 characters and the subtraction cannot wrap around.
    if (label.starts_with("_$!<") && label.ends_with(">!$_"))
        label = label.substr(4, label.size() - 8);
    std::string key;
    // This must follow the unwrapping, since it also removes the underscores by which the wrapper
    // is recognised. "Work Fax", "work_fax" and "WORK-FAX" all end as "workfax", so labels in the
    // table have to be written in small letters without these separators.
    for (const char c : label)
        if (c != ' ' && c != '_' && c != '-') key.push_back(Lower(c));
    return key;
}

// "Phone 12 - Value" against "Phone # - Value": the number, or nothing.
std::optional<unsigned> MatchNumbered(std::string_view header, std::string_view pattern) {
    const std::size_t hash = pattern.find('#');
    if (hash == std::string_view::npos) {
        // A pattern without a number sign must equal the whole header. The 0 returned is a match,
        // distinct from the empty optional, and tells the caller that the column belongs to no
        // numbered group.
        if (SameIgnoringCase(header, pattern)) return 0u;
        return std::nullopt;
    }
    // "Phone # - Value" splits into "Phone " and " - Value"; the blanks around the number belong
    // to these parts and must be present in the header too.
    const std::string_view head = pattern.substr(0, hash);
    const std::string_view tail = pattern.substr(hash + 1);
    // At least one character has to remain for the number. The check also keeps the positions
    // computed below within the header: without it, a short header would make the subtraction wrap
    // around.
    if (header.size() <= head.size() + tail.size()) return std::nullopt;
    if (!SameIgnoringCase(header.substr(0, head.size()), head) ||
        !SameIgnoringCase(header.substr(header.size() - tail.size()), tail))
        return std::nullopt;
    // For "Phone 12 - Value" the header has 16 characters, the head 6 and the tail 8, which leaves
    // the two characters "12".
    const std::string_view digits =
        header.substr(head.size(), header.size() - head.size() - tail.size());
    unsigned number = 0;
    for (const char c : digits) {
        // The limit is tested before the next digit is added, so the largest value that can arise
        // is 100000 * 10 + 9 = 1000009, and a long run of digits is refused before it can
        // overflow. Anything but a digit, even a blank or a sign, refuses the header.
        if (c < '0' || c > '9' || number > 100000) return std::nullopt;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    // Zero is kept for patterns without a number, so "Phone 0 - Value" does not match. Leading
    // zeros are accepted: "Phone 01 - Value" gives 1, the same as "Phone 1 - Value".
    if (number == 0) return std::nullopt;
    return number;
}

}  // namespace

// Adding or removing a row without adjusting the declared count stops the build here, so code that
// sizes its own arrays by that count cannot drift from the table.
static_assert(kRows.size() == kFieldRowCount);

// The span covers a constant table that lives as long as the program, so pointers to its rows may
// be kept. The row lookups in this file return pointers into the same array, which lets a row's
// position be worked out from its address.
std::span<const FieldRow> FieldMap() { return kRows; }

// The comparison is exact, including case: "Email1Address" is found, "email1address" gives null.
// The row names in the foreign columns are of this form, so a misspelled one there would not be
// noticed by the compiler, only by a null here.
const FieldRow* FindRowNamed(std::string_view name) {
    const auto found = std::find_if(kRows.begin(), kRows.end(),
                                    [&](const FieldRow& row) { return row.name == name; });
    return found == kRows.end() ? nullptr : &*found;
}

// The label texts are already in the form LabelKey produces, so a label as a file spells it cannot
// be compared with them directly; FindLabel does that conversion.
std::span<const LabelRow> Labels() { return kLabels; }

// A row for the given property wins over one for any property. "Assistant" gives the x-assistant
// type for TEL but the assistant's name for X-ABRELATEDNAMES, while "Work" for EMAIL falls back to
// the general "work" row. The property is compared as it stands, so it must come in capitals.
const LabelRow* FindLabel(std::string_view property, std::string_view label) {
    const std::string key = LabelKey(label);
    const LabelRow* any = nullptr;
    for (const LabelRow& row : kLabels) {
        if (row.label != key) continue;
        if (row.property == property) return &row;
        // The general row is only remembered, because a row made for this property may still come
        // later in the table. Without the wait, the result would depend on the order of the rows.
        if (row.property.empty() && !any) any = &row;
    }
    // Null when the label is unknown, is empty, or is known only for other properties, such as
    // "Mobile" for EMAIL.
    return any;
}

// Numbered names are patterns that still contain the number sign; FindForeignColumn is what
// matches a real header against them.
std::span<const ForeignColumn> ForeignColumns() { return kForeignColumns; }

// The first matching pattern in table order wins. " phone 2 - type " gives the "Phone # - Type"
// entry with number 2, and "Given Name" gives its entry with number 0. The condition tests whether
// a number came back, not its value, so the 0 of a plain column still counts as found. A header
// that fits nothing returns an empty result.
FoundColumn FindForeignColumn(std::string_view header) {
    header = Trim(header);
    for (const ForeignColumn& column : kForeignColumns)
        if (const auto number = MatchNumbered(header, column.column)) return {&column, *number};
    return {};
}

// Blanks at the ends and ASCII case are ignored on both sides, so "unspecified" under " Gender "
// is true, while "0/0/00" under "Notes" is false. An empty value is false too, as no pair holds
// one; callers have to deal with empty cells themselves.
bool SaysNothing(std::string_view column, std::string_view value) {
    column = Trim(column);
    value = Trim(value);
    return std::any_of(kSayNothing.begin(), kSayNothing.end(), [&](const Nothing& nothing) {
        return SameIgnoringCase(nothing.column, column) && SameIgnoringCase(nothing.value, value);
    });
}

// Looks at the column alone, so it can be asked once for each header and spare the test of each
// value. That works only while it treats the column name just as SaysNothing does: a false here
// then guarantees a false there for every value.
bool MaySayNothing(std::string_view column) {
    column = Trim(column);
    return std::any_of(kSayNothing.begin(), kSayNothing.end(), [&](const Nothing& nothing) {
        return SameIgnoringCase(nothing.column, column);
    });
}

// Indexes start anew within each kind, so both parts are needed: index 1 is "Title" among texts,
// "Birthday" among dates and "Picture" among extended fields. A pair without a row, such as text 0
// or extended 13, gives null.
const FieldRow* FindRow(FieldKind kind, std::size_t index) {
    const auto found = std::find_if(kRows.begin(), kRows.end(), [&](const FieldRow& row) {
        return row.kind == kind && row.index == index;
    });
    return found == kRows.end() ? nullptr : &*found;
}

// Built from the row's name, not from its place, so it also exists for rows that have a standard
// property: "Picture" gives X-KELVO-PICTURE beside PHOTO. Digits stay as they are, as in
// X-KELVO-IM1ADDRESS. Renaming a row changes this property name, and places that spell it out by
// hand, such as X-KELVO-GOVERNMENTID, would no longer agree with it.
std::string ExactPropertyName(const FieldRow& row) {
    std::string name = "X-KELVO-";
    for (const char c : row.name)
        name.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    return name;
}

}  // namespace kelvo::contacts_export
