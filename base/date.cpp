/*
 * Converts calendar dates to and from text and day counts. Reading goes through parse_date_kind,
 * which walks the text part by part and lets make_date decide whether the day exists; parse_date
 * only turns its error into text. Day arithmetic goes through the day count and back, so month
 * lengths and leap years need no handling there. Writing fills a fixed ten-character buffer and
 * falls back to fmt for years that do not fit it.
 */
#include "base/date.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "base/error.hpp"
#include "base/time_scan.hpp"
#include "base/utf8.hpp"

namespace korvanta {

namespace {

constexpr std::int32_t kMinYear = 0;
constexpr std::int32_t kMaxYear = 9999;

// Skips leading white space, as the date reader allows around its parts. Only the front is looked
// at: the reader calls it before each part, and the end of the text is no business of it.
std::string_view skip_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    // White space may take several bytes, so the step is the decoded length; undecodable bytes
    // stop the skip and are left for the next part to refuse.
    const auto cp = decode_utf8_at(s, begin);
    if (!cp || !is_unicode_white_space(cp->value)) break;
    begin += cp->length;
  }
  return s.substr(begin);
}

}  // namespace

std::string_view time_parse_error_text(TimeParseError error) {
  switch (error) {
    case TimeParseError::OutOfRange: return "input is out of range";
    case TimeParseError::Impossible: return "no possible date and time matching input";
    case TimeParseError::NotEnough: return "input is not enough for unique date and time";
    case TimeParseError::Invalid: return "input contains invalid characters";
    case TimeParseError::TooShort: return "premature end of input";
    case TimeParseError::TooLong: return "trailing input";
    case TimeParseError::BadFormat: return "bad or unsupported format string";
  }
  return "bad or unsupported format string";
}

bool is_leap_year(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned days_in_month(std::int32_t year, unsigned month) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An impossible month has 0 days, which also keeps the table index in range.
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

std::optional<Date> make_date(std::int32_t year, unsigned month, unsigned day) {
  if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) {
    return std::nullopt;
  }
  return Date{year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

// Howard Hinnant's days_from_civil.
std::int64_t days_since_epoch(Date date) {
  // The year is counted from March, so a leap day comes last and shifts no other month. 1970-01-01
  // becomes y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates toward zero, so negative years are shifted first to round down: January of
  // year 0 has y -1, giving era -1 and yoe 399.
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t m = date.month;
  std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date date_from_days(std::int64_t days) {
  std::int64_t z = days + 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. For day 0, doe is 135080 and (135080 - 92 + 3
  // - 0) / 365 gives 369; doy 306 then yields mp 10, so January 1 of 1969 + 1.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = yoe + era * 400;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t m = mp + (mp < 10 ? 3 : -9);
  return Date{static_cast<std::int32_t>(y + (m <= 2 ? 1 : 0)), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)};
}

Date add_days(Date date, std::int64_t days) {
  static const std::int64_t first = days_since_epoch(Date{kMinYear, 1, 1});
  static const std::int64_t last = days_since_epoch(Date{kMaxYear, 12, 31});
  // Past either end the result stays at the bound: 9999-12-31 plus one day is still 9999-12-31.
  return date_from_days(std::clamp(days_since_epoch(date) + days, first, last));
}

char* put_fixed_digits(char* at, std::uint32_t value, int width) {
  char* end = at + std::max(width, 0);
  // Fills from the right, so surplus high digits are dropped: 2024 at width 2 writes "24".
  for (char* p = end; p != at; value /= 10) *--p = static_cast<char>('0' + value % 10);
  return end;
}

void append_date(std::string& out, Date date) {
  // A year outside 0000 to 9999 (which make_date never gives) keeps its sign and all its digits.
  if (date.year < 0 || date.year > 9999) {
    out += fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
    return;
  }
  std::array<char, 10> text{};
  char* p = put_fixed_digits(text.data(), static_cast<std::uint32_t>(date.year), 4);
  *p++ = '-';
  p = put_fixed_digits(p, date.month, 2);
  *p++ = '-';
  put_fixed_digits(p, date.day, 2);
  out.append(text.data(), text.size());
}

std::string fmt_date(Date date) {
  std::string out;
  out.reserve(10);
  append_date(out, date);
  return out;
}

std::string fmt_date_de(Date date) { return fmt::format("{:02}.{:02}.{:04}", date.day, date.month, date.year); }

// The order of the checks decides which error a text with several faults reports. Trailing text,
// for instance, is reported before a year out of range.
Expected<Date, TimeParseError> parse_date_kind(std::string_view text) {
  std::string_view s = skip_space(text);
  std::int64_t year = 0;
  // A sign lifts the four-digit limit on the year; the range check near the end then refuses what
  // is too large or below zero.
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    bool negative = s.front() == '-';
    s.remove_prefix(1);
    auto digits = time_scan::digits(s, 1, SIZE_MAX);
    if (!digits) return std::unexpected(digits.error());
    year = negative ? -*digits : *digits;
  } else {
    auto digits = time_scan::digits(s, 1, 4);
    if (!digits) return std::unexpected(digits.error());
    year = *digits;
  }
  s = skip_space(s);
  if (auto ok = time_scan::literal(s, '-'); !ok) return std::unexpected(ok.error());
  s = skip_space(s);
  auto month = time_scan::digits(s, 1, 2);
  if (!month) return std::unexpected(month.error());
  if (*month < 1 || *month > 12) return std::unexpected(TimeParseError::OutOfRange);
  s = skip_space(s);
  if (auto ok = time_scan::literal(s, '-'); !ok) return std::unexpected(ok.error());
  s = skip_space(s);
  auto day = time_scan::digits(s, 1, 2);
  if (!day) return std::unexpected(day.error());
  // Only a coarse bound, since the month's length depends on the year; 2023-02-30 passes here and
  // is refused by make_date with the same error.
  if (*day < 1 || *day > 31) return std::unexpected(TimeParseError::OutOfRange);
  s = skip_space(s);
  if (!s.empty()) return std::unexpected(TimeParseError::TooLong);
  if (year < kMinYear || year > kMaxYear) return std::unexpected(TimeParseError::OutOfRange);
  auto date = make_date(static_cast<std::int32_t>(year), static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  if (!date) return std::unexpected(TimeParseError::OutOfRange);
  return *date;
}

bool written_date_form(std::string_view text) {
  // The size and hyphens are checked first, so the fixed positions below lie inside the text.
  // "2024-1-05" fails here although parse_date reads it.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const auto year = time_scan::fixed_digits(text, 0, 4);
  const auto month = time_scan::fixed_digits(text, 5, 2);
  const auto day = time_scan::fixed_digits(text, 8, 2);
  return year && month && day && make_date(static_cast<std::int32_t>(*year), *month, *day);
}

Expected<Date, std::string> parse_date(std::string_view text) {
  auto date = parse_date_kind(text);
  if (!date) return std::unexpected(std::string(time_parse_error_text(date.error())));
  return *date;
}

}  // namespace korvanta
