// The mapping table. Standard vCard properties wherever one fits (RFC 6350
// for 4.0, RFC 2426 for 3.0), widely read extensions next (X-ANNIVERSARY,
// X-PHONETIC-*), X-KELVO-<NAME> only for what has no place elsewhere. CSV
// columns are those of the common address-book import format.
#include "kelvo/contacts_export/field_map.h"

#include <algorithm>
#include <string>

namespace kelvo::contacts_export {
namespace {

using K = FieldKind;

// A row whose place is the same in both vCard versions.
constexpr FieldRow Same(K kind, std::size_t index, std::string_view name, VCardPlace place,
                        std::string_view column) {
    return FieldRow{kind, index, name, place, place, column};
}

constexpr VCardPlace Own(std::string_view property) { return VCardPlace{property, -1, "", 1}; }
constexpr VCardPlace Component(std::string_view property, int component,
                               std::string_view types = "") {
    return VCardPlace{property, component, types, 1};
}
constexpr VCardPlace Typed(std::string_view property, std::string_view types, int rank = 1) {
    return VCardPlace{property, -1, types, rank};
}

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
    // X-KELVO-PICTURE (see the writer).
    Same(K::Extended, 1, "Picture", Own("PHOTO"), "Kelvo Picture"),
    Same(K::Extended, 2, "CustomerId", Own("X-KELVO-CUSTOMERID"), "Customer ID"),
    Same(K::Extended, 3, "RingtoneData", Own("X-KELVO-RINGTONEDATA"), "Kelvo Ringtone Data"),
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

}  // namespace

std::span<const FieldRow> FieldMap() { return kRows; }

const FieldRow* FindRow(FieldKind kind, std::size_t index) {
    const auto found = std::find_if(kRows.begin(), kRows.end(), [&](const FieldRow& row) {
        return row.kind == kind && row.index == index;
    });
    return found == kRows.end() ? nullptr : &*found;
}

std::string ExactPropertyName(const FieldRow& row) {
    std::string name = "X-KELVO-";
    for (const char c : row.name)
        name.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    return name;
}

}  // namespace kelvo::contacts_export
