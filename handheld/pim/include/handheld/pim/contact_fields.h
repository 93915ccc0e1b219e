// The contact schema: the two dates, the 48 text properties in the order of
// the contact item's readers and writers, and the extended properties kept
// by identifier. This table is the one place that order is defined; the
// agent, the command line, JSON and any export use it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace handheld::pim {

// OLE automation date (days since 30 December 1899). The store answers this
// value, 1 January 4501, for a date that is not set.
inline constexpr double kNoDate = 949998.0;

inline constexpr std::size_t kDateCount = 2;
inline constexpr std::array<std::string_view, kDateCount> kDateNames = {"Birthday", "Anniversary"};

inline constexpr std::size_t kTextCount = 48;

// Text property k (1..48) is kTextNames[k - 1].
inline constexpr std::array<std::string_view, kTextCount> kTextNames = {
    "Title",                      // 1
    "FirstName",                  // 2
    "MiddleName",                 // 3
    "LastName",                   // 4
    "Suffix",                     // 5
    "Nickname",                   // 6
    "CompanyName",                // 7
    "Department",                 // 8
    "JobTitle",                   // 9
    "OfficeLocation",             // 10
    "MobileTelephoneNumber",      // 11
    "HomeTelephoneNumber",        // 12
    "Home2TelephoneNumber",       // 13
    "BusinessTelephoneNumber",    // 14
    "Business2TelephoneNumber",   // 15
    "HomeFaxNumber",              // 16
    "BusinessFaxNumber",          // 17
    "CarTelephoneNumber",         // 18
    "PagerNumber",                // 19
    "RadioTelephoneNumber",       // 20
    "Email1Address",              // 21
    "Email2Address",              // 22
    "Email3Address",              // 23
    "WebPage",                    // 24
    "FileAs",                     // 25
    "HomeAddressStreet",          // 26
    "HomeAddressCity",            // 27
    "HomeAddressState",           // 28
    "HomeAddressPostalCode",      // 29
    "HomeAddressCountry",         // 30
    "BusinessAddressStreet",      // 31
    "BusinessAddressCity",        // 32
    "BusinessAddressState",       // 33
    "BusinessAddressPostalCode",  // 34
    "BusinessAddressCountry",     // 35
    "OtherAddressStreet",         // 36
    "OtherAddressCity",           // 37
    "OtherAddressState",          // 38
    "OtherAddressPostalCode",     // 39
    "OtherAddressCountry",        // 40
    "AssistantName",              // 41
    "AssistantTelephoneNumber",   // 42
    "Spouse",                     // 43
    "Children",                   // 44
    "Categories",                 // 45
    "YomiFirstName",              // 46
    "YomiLastName",               // 47
    "Body",                       // 48: the notes
};

// Numbers (1..48) of the texts the store itself looks at.
enum TextField : std::size_t {
    kTitle = 1,
    kFirstName = 2,
    kMiddleName = 3,
    kLastName = 4,
    kSuffix = 5,
    kCompanyName = 7,
    kMobileTelephoneNumber = 11,
    kHomeTelephoneNumber = 12,
    kBusinessTelephoneNumber = 14,
    kEmail1Address = 21,
    kFileAs = 25,
    kBody = 48,
};

// 1..48 for a schema name (exact spelling, or ignoring case); empty otherwise.
std::optional<std::size_t> TextFieldByName(std::string_view name);

// Extended properties: the low 16 bits of an identifier give its kind.
inline constexpr std::uint16_t kPropText = 0x001F;
inline constexpr std::uint16_t kPropStream = 0x0064;
constexpr std::uint16_t PropertyKind(std::uint32_t id) {
    return static_cast<std::uint16_t>(id & 0xFFFFu);
}
constexpr bool IsTextProperty(std::uint32_t id) { return PropertyKind(id) == kPropText; }
constexpr bool IsStreamProperty(std::uint32_t id) { return PropertyKind(id) == kPropStream; }

struct ExtendedProperty {
    std::uint32_t id;
    std::string_view name;
};

// The extended properties a backup carries, in the order of its records.
inline constexpr std::size_t kExtendedCount = 13;
inline constexpr std::array<ExtendedProperty, kExtendedCount> kExtendedProperties = {{
    {0x00A8001F, "Ringtone"},  // file name of the contact's ring tone
    {0x00FF0064, "Picture"},   // the contact picture (image bytes)
    {0x101F001F, "CustomerId"},
    {0x001E0064, "RingtoneData"},  // the ring tone's sound bytes
    {0x0086001F, "ManagerName"},
    {0x0093001F, "AccountName"},
    {0x0094001F, "GovernmentId"},
    {0x0095001F, "Hobbies"},
    {0x00A0001F, "SmsAddress"},
    {0x008D001F, "CompanyTelephoneNumber"},
    {0x00AA001F, "IM1Address"},
    {0x00AB001F, "IM2Address"},
    {0x00A9001F, "IM3Address"},
}};

inline constexpr std::uint32_t kPropRingtone = 0x00A8001F;
inline constexpr std::uint32_t kPropPicture = 0x00FF0064;
inline constexpr std::uint32_t kPropRingtoneData = 0x001E0064;

// Identifier of an extended property by name (ignoring case) or by its
// "0x00A8001F" spelling; empty when neither.
std::optional<std::uint32_t> ExtendedPropertyByName(std::string_view name);

// "0x00A8001F": eight upper-case hex digits.
std::string FormatPropertyId(std::uint32_t id);

}  // namespace handheld::pim
