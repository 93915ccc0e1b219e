/*
 * Makes blank phonebook entries and moves text into and out of their fixed fields, where a zero
 * unit marks the end.
 */
#include "handheld/sim/sim_records.h"

#include <algorithm>

namespace handheld::sim {

SimPhonebookEntry EmptyEntry() {
    SimPhonebookEntry entry{};
    entry.size = sizeof(SimPhonebookEntry);
    entry.params = kParamAll;
    return entry;
}

void SetField(std::array<char16_t, kFieldUnits>& field, std::u16string_view text) {
    field.fill(u'\0');
    // One unit is kept for the terminator, so longer text is cut to kFieldUnits - 1.
    const std::size_t count = std::min(text.size(), kFieldUnits - 1);
    std::copy_n(text.begin(), count, field.begin());
}

std::optional<std::u16string> FieldText(const std::array<char16_t, kFieldUnits>& field) {
    const auto end = std::find(field.begin(), field.end(), u'\0');
    if (end == field.end()) return std::nullopt;
    return std::u16string(field.begin(), end);
}

}  // namespace handheld::sim
