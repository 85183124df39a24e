// Plain calendar dates ("YYYY-MM-DD") and the failure texts shared by the date and timestamp
// parsers.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.hpp"

namespace korvanta {

// Why a date or timestamp text does not read; each kind has one fixed text.
enum class TimeParseError : std::uint8_t {
  OutOfRange,   // "input is out of range"
  Impossible,   // "no possible date and time matching input"
  NotEnough,    // "input is not enough for unique date and time"
  Invalid,      // "input contains invalid characters"
  TooShort,     // "premature end of input"
  TooLong,      // "trailing input"
  BadFormat,    // "bad or unsupported format string"
};
std::string_view time_parse_error_text(TimeParseError error);

// A day of the proleptic Gregorian calendar in the years 0000 to 9999.
struct Date {
  std::int32_t year = 1970;
  std::uint8_t month = 1;
  std::uint8_t day = 1;

  friend auto operator<=>(const Date&, const Date&) = default;
  friend bool operator==(const Date&, const Date&) = default;
};

// The date, when it exists in the calendar (and lies in the years 0000 to 9999).
std::optional<Date> make_date(std::int32_t year, unsigned month, unsigned day);
// Days since 1970-01-01 and back.
std::int64_t days_since_epoch(Date date);
Date date_from_days(std::int64_t days);
// The date `days` days later (earlier when negative), kept within the years 0000 to 9999.
Date add_days(Date date, std::int64_t days);
bool is_leap_year(std::int32_t year);
unsigned days_in_month(std::int32_t year, unsigned month);

// "YYYY-MM-DD".
std::string fmt_date(Date date);
void append_date(std::string& out, Date date);
// `value` as exactly `width` decimal digits from `at`, zero-padded (the lowest ones when it has
// more): the fields of the fixed-width date and time texts. Returns the end of what it wrote.
char* put_fixed_digits(char* at, std::uint32_t value, int width);
// "DD.MM.YYYY", as letters print a date.
std::string fmt_date_de(Date date);
// Year, "-", month, "-", day, each a number (month and day of one or two digits; blanks around the
// parts are skipped); the date must exist. The error is one of the texts above.
Expected<Date, std::string> parse_date(std::string_view text);
Expected<Date, TimeParseError> parse_date_kind(std::string_view text);
// Whether the text is the one fmt_date writes for the date parse_date reads from it: then it is its
// own text, and a writer may copy it instead of reading and writing it again.
bool written_date_form(std::string_view text);

}  // namespace korvanta
