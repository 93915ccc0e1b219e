// The JSON form of the SIM card (`handheld sim DIR list --json`): an object
// with "state" ("ready", "absent", "locked"), "places", "maxText",
// "maxAddress" and "entries", each entry with "place", "name", "number",
// "addressType" and "numberingPlan".
#pragma once

#include <span>
#include <string>

#include "handheld/sim/sim_card.h"

namespace handheld::sim {

std::string SimToJson(CardState state, const CardConfig& config, std::span<const SimEntry> entries);

}  // namespace handheld::sim
