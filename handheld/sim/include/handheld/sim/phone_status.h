// The phone software's status value, HKLM\System\State\Phone "Status",
// which the handheld keeps in step with its SIM card: bit 0x02 while no
// card is inserted, bit 0x10 while the card is locked, both clear when it is
// ready. Other bits of the value are left as they are.
#pragma once

#include <cstdint>
#include <string>

#include "handheld/sim/sim_card.h"

namespace handheld {
class Handheld;
class Registry;
}  // namespace handheld

namespace handheld::sim {

inline constexpr std::u16string_view kPhoneStateKey = u"System\\State\\Phone";
inline constexpr std::u16string_view kPhoneStatusValue = u"Status";
inline constexpr std::uint32_t kPhoneStatusSimAbsent = 0x02;
inline constexpr std::uint32_t kPhoneStatusSimLocked = 0x10;

// The status value for a card state, keeping the other bits of `previous`.
std::uint32_t PhoneStatusFor(CardState state, std::uint32_t previous);

// Writes the status value for `state`; false when the registry refuses.
bool PublishPhoneStatus(Registry& registry, CardState state);

// Puts the card into `state` and the status value in step with it.
bool SetCardState(Handheld& handheld, SimCard& card, CardState state, std::string* error = nullptr);

}  // namespace handheld::sim
