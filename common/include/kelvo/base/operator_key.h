// The tree key of an operator, "Item_<country>_<operator>", read back the
// same way by the window, its resources and the remote jobs.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kelvo::base {

// The catalogue's numbering: countries 0-63, each with operators 0-15.
inline constexpr int kOperatorCountries = 64;
inline constexpr int kOperatorsPerCountry = 16;

struct OperatorNumbers {
    int country = 0;
    int op = 0;

    friend bool operator==(const OperatorNumbers&, const OperatorNumbers&) = default;
};

namespace detail {

// The decimal number at the start of text; none when there is no digit or
// the number reaches limit (so no length of digits can overflow).
constexpr std::optional<int> LeadingNumberBelow(std::string_view text, int limit) {
    int value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + (text[digits] - '0');
        if (value >= limit) return std::nullopt;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
}

}  // namespace detail

// The decimal numbers after the first and the second underscore of a key.
// None when either is missing or outside the catalogue's numbering, so a
// damaged key can never stand for another operator.
constexpr std::optional<OperatorNumbers> ParseOperatorKey(std::string_view key) {
    const std::size_t first = key.find('_');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = key.find('_', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::optional<int> country =
        detail::LeadingNumberBelow(key.substr(first + 1, second - first - 1), kOperatorCountries);
    const std::optional<int> op =
        detail::LeadingNumberBelow(key.substr(second + 1), kOperatorsPerCountry);
    if (!country || !op) return std::nullopt;
    return OperatorNumbers{*country, *op};
}

}  // namespace kelvo::base
