// Faults the contact store reads (set them with the handheld's fault
// switchboard, e.g. `handheld fault DIR set pim.item:4`). Each is consumed
// where the store could fail: without a value it fails every time until
// cleared, with a number N it fails the next N times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "handheld/core/faults.h"
#include "handheld/pim/contact_fields.h"

namespace handheld::pim::faults {

inline constexpr std::string_view kCreate = "pim.create";  // the application cannot be created
inline constexpr std::string_view kProgId = "pim.progid";  // the class name cannot be looked up
inline constexpr std::string_view kLogon = "pim.logon";    // log on fails
inline constexpr std::string_view kFolder = "pim.folder";  // no default folder
inline constexpr std::string_view kItems = "pim.items";    // the folder gives no item collection
inline constexpr std::string_view kItems2 =
    "pim.items2";  // the collection's restore interface is refused
inline constexpr std::string_view kCount = "pim.count";  // the count fails
inline constexpr std::string_view kAdd = "pim.add";      // add gives no item
inline constexpr std::string_view kSave = "pim.save";    // saving a contact fails
// "pim.delay" = N: every contact delivered or saved takes N ms longer (a
// slow store, so that a backup or restore is surely still running while a
// test acts); never consumed.
inline constexpr std::string_view kDelay = "pim.delay";
inline constexpr std::string_view kItemProperties =
    "pim.itemprops";  // a contact offers no property interface

// Item i (from 1) cannot be delivered; "pim.item" alone: no item can.
inline std::string Item(std::int64_t index) { return "pim.item:" + std::to_string(index); }
inline constexpr std::string_view kAnyItem = "pim.item";
inline std::string Remove(std::int64_t index) { return "pim.remove:" + std::to_string(index); }
// Text property k (1..48) cannot be set.
inline std::string SetText(std::size_t field) { return "pim.settext:" + std::to_string(field); }
// Extended property by identifier ("pim.getprops:0x00A8001F").
inline std::string GetProps(std::uint32_t id) { return "pim.getprops:" + FormatPropertyId(id); }
inline std::string SetProps(std::uint32_t id) { return "pim.setprops:" + FormatPropertyId(id); }
inline std::string OpenStream(std::uint32_t id) {
    return "pim.stream.open:" + FormatPropertyId(id);
}
// Set size, write and commit of that property's stream fail.
inline std::string WriteStream(std::uint32_t id) {
    return "pim.stream.write:" + FormatPropertyId(id);
}

// All of the above, for `handheld fault`: N after a name is how many times it fails.
inline constexpr std::array kKnown{
    KnownFault{"pim.create", FaultArgument::kNone, "", "N", "the application cannot be created"},
    KnownFault{"pim.progid", FaultArgument::kNone, "", "N", "the class name cannot be looked up"},
    KnownFault{"pim.logon", FaultArgument::kNone, "", "N", "logging on fails"},
    KnownFault{"pim.folder", FaultArgument::kNone, "", "N", "there is no default folder"},
    KnownFault{"pim.items", FaultArgument::kNone, "", "N", "the folder gives no item collection"},
    KnownFault{"pim.items2", FaultArgument::kNone, "", "N",
               "the collection's restore interface is refused"},
    KnownFault{"pim.count", FaultArgument::kNone, "", "N", "counting the contacts fails"},
    KnownFault{"pim.add", FaultArgument::kNone, "", "N", "adding a contact gives no item"},
    KnownFault{"pim.save", FaultArgument::kNone, "", "N", "saving a contact fails"},
    KnownFault{"pim.delay", FaultArgument::kNone, "", "MS",
               "every contact delivered or saved takes MS ms longer"},
    KnownFault{"pim.itemprops", FaultArgument::kNone, "", "N",
               "a contact offers no property interface"},
    KnownFault{"pim.item", FaultArgument::kOptional, "I", "N",
               "contact I (from 1) cannot be delivered; without I, none can"},
    KnownFault{"pim.remove", FaultArgument::kRequired, "I", "N", "contact I cannot be removed"},
    KnownFault{"pim.settext", FaultArgument::kRequired, "K", "N",
               "text property K (1..48) cannot be set"},
    KnownFault{"pim.getprops", FaultArgument::kRequired, "ID", "N",
               "extended property ID (0x00A8001F) cannot be read"},
    KnownFault{"pim.setprops", FaultArgument::kRequired, "ID", "N",
               "extended property ID cannot be written"},
    KnownFault{"pim.stream.open", FaultArgument::kRequired, "ID", "N",
               "the stream of property ID cannot be opened"},
    KnownFault{"pim.stream.write", FaultArgument::kRequired, "ID", "N",
               "setting the size of, writing or committing the stream of property ID fails"},
};

}  // namespace handheld::pim::faults
