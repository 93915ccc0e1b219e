// SIM entries for a demonstration handheld and for load tests;
// deterministic. Every entry fits the default card's limits.
#pragma once

#include <cstddef>
#include <vector>

#include "handheld/sim/sim_card.h"

namespace handheld::sim {

// About 40 entries at places from 1 with a few gaps (deleted entries).
std::vector<SimEntry> DemoSimEntries();
// `count` generated entries for the first places, within `config`'s limits.
std::vector<SimEntry> GeneratedSimEntries(std::size_t count, const CardConfig& config);

}  // namespace handheld::sim
