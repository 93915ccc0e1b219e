/*
 * Reads the faults set by name: whether a name is one of the known ones, and what its value means
 * as a number or as a time limit in milliseconds.
 */
#include "handheld/core/faults.h"

#include <charconv>

#include "state_db.h"

namespace handheld {

bool IsKnownFault(std::span<const KnownFault> known, std::string_view name) {
    for (const KnownFault& fault : known) {
        if (name == fault.name) return fault.argument != FaultArgument::kRequired;
        // At least one character must follow the colon: "x:1" counts as "x" with an argument, "x:"
        // does not.
        const bool withArgument = name.size() > fault.name.size() + 1 &&
                                  name.starts_with(fault.name) && name[fault.name.size()] == ':';
        if (withArgument) return fault.argument != FaultArgument::kNone;
    }
    return false;
}

std::int64_t Faults::Number(std::string_view name, std::int64_t fallback) {
    const auto fault = Get(name);
    if (!fault || fault->value.empty()) return fallback;
    std::int64_t value = 0;
    const char* end = fault->value.data() + fault->value.size();
    const auto result = std::from_chars(fault->value.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) return fallback;
    return value;
}

// A value that is no whole number leaves the fault active while it is set. With "500", set at
// 1000, it is active up to 1499.
bool Faults::Active(std::string_view name) {
    const auto fault = Get(name);
    if (!fault) return false;
    std::int64_t duration = 0;
    const char* end = fault->value.data() + fault->value.size();
    const auto result = std::from_chars(fault->value.data(), end, duration);
    if (fault->value.empty() || result.ec != std::errc() || result.ptr != end) return true;
    return NowMs() - fault->setAtMs < duration;
}

}  // namespace handheld
