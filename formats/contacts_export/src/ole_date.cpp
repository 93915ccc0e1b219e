/*
 * Converts between a count of days whose fraction is the time of day and calendar text. Formatting
 * splits the number into whole days and rounded seconds, shifts the days by kOleEpoch and lets
 * CivilFromDays find the date. Parsing takes the text apart one digit group at a time, then goes
 * back through DaysFromCivil and the same epoch. Neither direction keeps any state, and both
 * refuse days before 1899-12-30.
 */
#include "ole_date.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kelvo::contacts_export::detail {
namespace {

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count to the year before, so a leap day is the last day of its year and
    // needs no case of its own.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Months are numbered from March here, and (153 * n + 2) / 5 is the number of days before
    // month n: April is 1 and gives 155 / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 days make 400 years; 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take the leap days out before dividing by 365. On the last day of an era,
    // 146096, they give 146096 - 100 + 4 - 1 = 145999 and so year 399; without the last term it
    // would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// 1899-12-30 counted from 1970-01-01.
constexpr std::int64_t kOleEpoch = -25569;
constexpr double kSecondsPerDay = 86400.0;

// Looks only at the first `count` characters and takes none away: the caller removes them after a
// success.
bool Digits(std::string_view text, std::size_t count, unsigned& value) {
    if (text.size() < count) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

unsigned DaysInMonth(std::int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month must be 1 to 12, or the table is read outside its bounds.
    return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<std::string> FormatOleDate(double date, DateStyle style) {
    if (!std::isfinite(date) || date < 0.0) return std::nullopt;
    const double day = std::floor(date);
    const double seconds = std::round((date - day) * kSecondsPerDay);
    // Keeps the cast to an integer below in range; the exact limit of the year is tested after the
    // conversion.
    if (day > 3e6) return std::nullopt;
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(static_cast<std::int64_t>(day) + kOleEpoch, y, m, d);
    if (y < 1 || y > 9999 || seconds >= kSecondsPerDay) return std::nullopt;
    char text[32];
    const bool basic = style == DateStyle::Basic;
    std::snprintf(text, sizeof text, basic ? "%04d%02u%02u" : "%04d-%02u-%02u", static_cast<int>(y),
                  m, d);
    std::string out = text;
    // Midnight is written as a date alone. A fraction of 0.5 gives 43200 seconds, so "T120000" or
    // "T12:00:00".
    if (seconds > 0.0) {
        const auto s = static_cast<unsigned>(seconds);
        std::snprintf(text, sizeof text, basic ? "T%02u%02u%02u" : "T%02u:%02u:%02u", s / 3600,
                      s / 60 % 60, s % 60);
        out += text;
    }
    return out;
}

std::optional<double> ParseCalendarDate(std::string_view text) {
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    if (!Digits(text, 4, year)) return std::nullopt;
    text.remove_prefix(4);
    // The character after the year decides the form: with a dash there, one is required after the
    // month too, so "1985-0312" is refused.
    const bool dashes = !text.empty() && text[0] == '-';
    if (dashes) text.remove_prefix(1);
    if (!Digits(text, 2, month)) return std::nullopt;
    text.remove_prefix(2);
    if (dashes) {
        if (text.empty() || text[0] != '-') return std::nullopt;
        text.remove_prefix(1);
    }
    if (!Digits(text, 2, day)) return std::nullopt;
    text.remove_prefix(2);
    // The month is tested before DaysInMonth uses it as an index.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;

    unsigned seconds = 0;
    if (!text.empty() && (text[0] == 'T' || text[0] == 't')) {
        text.remove_prefix(1);
        unsigned part = 0;
        for (int field = 0; field < 3; ++field) {
            if (field > 0 && !text.empty() && text[0] == ':') text.remove_prefix(1);
            // Without seconds the minutes still have to be scaled: "T1015" has reached 10 * 60 +
            // 15 = 615 and becomes 36900.
            if (field == 2 && (text.empty() || text[0] < '0' || text[0] > '9')) {
                seconds *= 60;
                break;
            }
            if (!Digits(text, 2, part)) return std::nullopt;
            text.remove_prefix(2);
            if (part > (field == 0 ? 23u : 59u)) return std::nullopt;
            seconds = seconds * 60 + part;
        }
        // Fractions of a second, then the zone, are read past.
        if (!text.empty() && (text[0] == '.' || text[0] == ',')) {
            text.remove_prefix(1);
            while (!text.empty() && text[0] >= '0' && text[0] <= '9') text.remove_prefix(1);
        }
        if (!text.empty() && (text[0] == 'Z' || text[0] == 'z')) {
            text.remove_prefix(1);
        } else if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
            // The offset is checked for digits and dropped, never applied to the time.
            text.remove_prefix(1);
            unsigned zone = 0;
            if (!Digits(text, 2, zone)) return std::nullopt;
            text.remove_prefix(2);
            if (!text.empty() && text[0] == ':') text.remove_prefix(1);
            if (!text.empty() && !Digits(text, 2, zone)) return std::nullopt;
            if (!text.empty()) text.remove_prefix(2);
        }
    }
    if (!text.empty()) return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, month, day) - kOleEpoch;
    if (days < 0) return std::nullopt;
    // 1985-03-12T12:00 gives day 31118 and 43200 seconds, so 31118.5.
    return static_cast<double>(days) + seconds / kSecondsPerDay;
}

}  // namespace kelvo::contacts_export::detail
