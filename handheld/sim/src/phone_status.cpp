/*
 * Keeps the phone status value in the registry in step with the SIM card's state. SetCardState
 * writes the card first and publishes the bits only once that has succeeded, so a failed card
 * write leaves the registry untouched.
 */
#include "handheld/sim/phone_status.h"

#include "handheld/core/handheld.h"
#include "handheld/core/registry.h"

namespace handheld::sim {

std::uint32_t PhoneStatusFor(CardState state, std::uint32_t previous) {
    // Both SIM bits are cleared first, so at most one is set afterwards and kReady sets neither;
    // the other bits of previous pass through.
    std::uint32_t status = previous & ~(kPhoneStatusSimAbsent | kPhoneStatusSimLocked);
    if (state == CardState::kAbsent) status |= kPhoneStatusSimAbsent;
    if (state == CardState::kLocked) status |= kPhoneStatusSimLocked;
    return status;
}

bool PublishPhoneStatus(Registry& registry, CardState state) {
    RegKey key;
    if (registry.CreateKey(HKEY_LOCAL_MACHINE, kPhoneStateKey, key) != ERROR_SUCCESS) return false;
    std::uint32_t previous = 0;
    // A value that cannot be read counts as 0.
    if (key.QueryDword(kPhoneStatusValue, previous) != ERROR_SUCCESS) previous = 0;
    return key.SetDword(kPhoneStatusValue, PhoneStatusFor(state, previous)) == ERROR_SUCCESS &&
           key.Flush() == ERROR_SUCCESS;
}

bool SetCardState(Handheld& handheld, SimCard& card, CardState state, std::string* error) {
    if (!card.SetState(state)) {
        if (error != nullptr) *error = "the SIM card cannot be written";
        return false;
    }
    if (!PublishPhoneStatus(handheld.registry(), state)) {
        if (error != nullptr) *error = "the phone status value cannot be written";
        return false;
    }
    return true;
}

}  // namespace handheld::sim
