// Faults the SIM Manager reads (set them with the handheld's fault
// switchboard). Without a value a fault fails every time until cleared,
// with a number N it fails the next N times.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace handheld::sim::faults {

inline constexpr std::string_view kInitialize = "sim.init";  // initialise fails
inline constexpr std::string_view kCaps = "sim.caps";        // capabilities fail
inline constexpr std::string_view kStatus = "sim.status";    // phonebook status fails
inline constexpr std::string_view kWrite = "sim.write";      // writing any entry fails
inline constexpr std::string_view kDelete = "sim.delete";    // deleting any entry fails
// Place j (from 1) cannot be read, whatever it holds.
inline std::string Read(std::uint32_t place) { return "sim.read:" + std::to_string(place); }

}  // namespace handheld::sim::faults
