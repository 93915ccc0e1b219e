// Faults the SIM Manager reads (set them with the handheld's fault
// switchboard). Without a value a fault fails every time until cleared,
// with a number N it fails the next N times.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "handheld/core/faults.h"

namespace handheld::sim::faults {

inline constexpr std::string_view kInitialize = "sim.init";  // initialise fails
inline constexpr std::string_view kCaps = "sim.caps";        // capabilities fail
inline constexpr std::string_view kStatus = "sim.status";    // phonebook status fails
inline constexpr std::string_view kWrite = "sim.write";      // writing any entry fails
inline constexpr std::string_view kDelete = "sim.delete";    // deleting any entry fails
// Place j (from 1) cannot be read, whatever it holds.
inline std::string Read(std::uint32_t place) { return "sim.read:" + std::to_string(place); }

// All of the above, for `handheld fault`: N after a name is how many times it fails.
inline constexpr std::array kKnown{
    KnownFault{"sim.init", FaultArgument::kNone, "", "N", "initialising the SIM Manager fails"},
    KnownFault{"sim.caps", FaultArgument::kNone, "", "N", "asking for its capabilities fails"},
    KnownFault{"sim.status", FaultArgument::kNone, "", "N",
               "asking for the phonebook status fails"},
    KnownFault{"sim.write", FaultArgument::kNone, "", "N", "writing any entry fails"},
    KnownFault{"sim.delete", FaultArgument::kNone, "", "N", "deleting any entry fails"},
    KnownFault{"sim.read", FaultArgument::kRequired, "J", "N",
               "place J (from 1) cannot be read, whatever it holds"},
};

}  // namespace handheld::sim::faults
