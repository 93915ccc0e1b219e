// The contact store's dates (OLE automation dates: days since 30 December
// 1899, the fraction being the time of day) as the calendar dates of vCard
// and CSV.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvo::contacts_export::detail {

enum class DateStyle {
    Basic,     // 19850312, 19850312T101500 (vCard 4.0)
    Extended,  // 1985-03-12, 1985-03-12T10:15:00 (vCard 3.0, CSV)
};

// None for a date that has no calendar form: before year 1 or after 9999,
// negative (the store's dates before 1899 count their fraction backwards),
// or not a number.
std::optional<std::string> FormatOleDate(double date, DateStyle style);

// Either style, with or without dashes and colons, a time of day with or
// without seconds, and a trailing "Z" or UTC offset (the time is kept as
// written). None for anything else, a date without a year among them.
std::optional<double> ParseCalendarDate(std::string_view text);

}  // namespace kelvo::contacts_export::detail
