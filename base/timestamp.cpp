/*
 * Reads RFC 3339 texts into UTC milliseconds since the epoch, writes them back in one fixed form,
 * and derives calendar dates. parse_timestamp_kind moves a Scanner through the text part by part
 * and returns the first failure, which parse_timestamp turns into a message. Writing goes through
 * timestamp_chars, which clamps the instant to the supported range first. The clock is the system
 * clock plus one atomic offset shared by the process: set_clock replaces it and now_millis adds
 * it.
 */
#include "base/timestamp.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

#include "base/time_scan.hpp"

namespace korvanta {

namespace {

constexpr std::int64_t kMillisPerDay = 86'400'000;
// 23:59 as 86,340 seconds. The scanner lets +24:00 through as 86,400, and the comparison with this
// limit refuses it.
constexpr int kMaxOffsetSeconds = (23 * 60 + 59) * 60;

using Parse = Expected<void, TimeParseError>;

// A cursor over the text; each step mirrors one part of the RFC 3339 grammar.
struct Scanner {
  // The part not yet read. It views the caller's text, which must outlive the scanner, and each
  // step that succeeds shortens it from the front.
  std::string_view s;

  // Exactly `width` digits.
  Expected<int, TimeParseError> digits(std::size_t width) {
    // Equal minimum and maximum make the width exact: a longer run of digits stays in the rest and
    // fails at the next literal.
    auto n = time_scan::digits(s, width, width);
    if (!n) return std::unexpected(n.error());
    return static_cast<int>(*n);
  }

  Parse literal(char c) { return time_scan::literal(s, c); }

  // One to nine digits scaled to nanoseconds; further digits are skipped.
  Expected<std::int64_t, TimeParseError> nanoseconds() {
    if (s.empty()) return std::unexpected(TimeParseError::TooShort);
    std::int64_t n = 0;
    std::size_t i = 0;
    // Stopping at nine digits keeps the number below one billion, however long the fraction is.
    while (i < s.size() && i < 9 && s[i] >= '0' && s[i] <= '9') {
      n = n * 10 + (s[i] - '0');
      ++i;
    }
    if (i == 0) return std::unexpected(TimeParseError::Invalid);
    // For ".123" i is 3, and six rounds turn 123 into 123,000,000.
    for (std::size_t k = i; k < 9; ++k) n *= 10;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    s.remove_prefix(i);
    return n;
  }

  // "Z", "z", or a sign (also U+2212 MINUS SIGN), two hour digits, ":", two minute digits.
  Expected<int, TimeParseError> offset_seconds() {
    if (!s.empty() && (s.front() == 'Z' || s.front() == 'z')) {
      s.remove_prefix(1);
      return 0;
    }
    bool negative = false;
    if (s.empty()) return std::unexpected(TimeParseError::TooShort);
    if (s.front() == '+') {
      s.remove_prefix(1);
    } else if (s.front() == '-') {
      negative = true;
      s.remove_prefix(1);
    } else if (s.starts_with("\u2212")) {
      negative = true;
      // The minus sign U+2212 takes three bytes in UTF-8.
      s.remove_prefix(3);
    } else {
      return std::unexpected(TimeParseError::Invalid);
    }
    if (s.size() < 2) return std::unexpected(TimeParseError::TooShort);
    if (s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return std::unexpected(TimeParseError::Invalid);
    // Up to 99 passes here; the caller limits the whole offset.
    int hours = (s[0] - '0') * 10 + (s[1] - '0');
    s.remove_prefix(2);
    if (auto colon = literal(':'); !colon) return std::unexpected(colon.error());
    if (s.size() < 2) return std::unexpected(TimeParseError::TooShort);
    // The second digit is checked before the first one's range, so "6x" is Invalid while "60" is
    // OutOfRange.
    if (s[1] < '0' || s[1] > '9') return std::unexpected(TimeParseError::Invalid);
    if (s[0] >= '6' && s[0] <= '9') return std::unexpected(TimeParseError::OutOfRange);
    if (s[0] < '0' || s[0] > '5') return std::unexpected(TimeParseError::Invalid);
    int minutes = (s[0] - '0') * 10 + (s[1] - '0');
    s.remove_prefix(2);
    int seconds = hours * 3600 + minutes * 60;
    return negative ? -seconds : seconds;
  }
};

template <class T>
Expected<T, TimeParseError> in_range(Expected<T, TimeParseError> value, T low, T high) {
  // A failure from the scan is passed on unchanged; the range is looked at when there is a value.
  if (value && (*value < low || *value > high)) return std::unexpected(TimeParseError::OutOfRange);
  return value;
}

std::int64_t system_millis() {
  using namespace std::chrono;
  // floor rounds down before the epoch too, where a plain cast would round towards zero.
  return floor<milliseconds>(system_clock::now()).time_since_epoch().count();
}

// How far the clock is set ahead of the system clock (behind when negative).
std::atomic<std::int64_t> clock_offset_millis{0};

}  // namespace

// Relaxed order is enough because the offset is a single value and no other data is published
// through it.
Timestamp now_millis() { return Timestamp{system_millis() + clock_offset_millis.load(std::memory_order_relaxed)}; }

// Measured against the system clock rather than now_millis, so a second call replaces the earlier
// setting instead of adding to it.
void set_clock(Timestamp at) { clock_offset_millis.store(at.millis - system_millis(), std::memory_order_relaxed); }

Date local_date(Timestamp at) {
  const std::int64_t millis = std::clamp(at.millis, kTimestampMin.millis, kTimestampMax.millis);
  // Rounds down for negative instants: -1 ms becomes -((1 + 999) / 1000) = -1 second, where plain
  // division would give 0 and so the wrong side of the epoch.
  const std::time_t seconds = static_cast<std::time_t>(millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000));
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return timestamp_date(at);
  // tm_year counts from 1900 and tm_mon from 0. If make_date refuses the result, the UTC date
  // stands in, as it does when the conversion fails.
  return make_date(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday))
      .value_or(timestamp_date(at));
}

std::array<char, 24> timestamp_chars(Timestamp at) {
  std::int64_t millis = std::clamp(at.millis, kTimestampMin.millis, kTimestampMax.millis);
  // Division rounded down, so that the rest is never negative: -1 ms gives day -1 and a rest of
  // 86,399,999, which is 23:59:59.999.
  std::int64_t days = millis >= 0 ? millis / kMillisPerDay : -((-millis + kMillisPerDay - 1) / kMillisPerDay);
  const auto rest = static_cast<std::uint32_t>(millis - days * kMillisPerDay);
  // Within the years 0000 to 9999 (clamped above): every field has its fixed width.
  const Date date = date_from_days(days);
  std::array<char, 24> text{};
  // put_fixed_digits returns the place after its digits, so p walks through the text. With a rest
  // of 29,700,123 the time fields become 08, 15, 00 and 123.
  char* p = put_fixed_digits(text.data(), static_cast<std::uint32_t>(date.year), 4);
  *p++ = '-';
  p = put_fixed_digits(p, date.month, 2);
  *p++ = '-';
  p = put_fixed_digits(p, date.day, 2);
  *p++ = 'T';
  p = put_fixed_digits(p, rest / 3'600'000, 2);
  *p++ = ':';
  p = put_fixed_digits(p, rest / 60'000 % 60, 2);
  *p++ = ':';
  p = put_fixed_digits(p, rest / 1000 % 60, 2);
  *p++ = '.';
  p = put_fixed_digits(p, rest % 1000, 3);
  *p = 'Z';
  return text;
}

std::string fmt_timestamp(Timestamp at) {
  const auto text = timestamp_chars(at);
  // The array has no terminating zero, so the length has to be passed.
  return std::string(text.data(), text.size());
}

// The order of the checks decides which failure a bad text reports: each part is checked as it is
// scanned, the existence of the day only after the whole text has been read.
Expected<Timestamp, TimeParseError> parse_timestamp_kind(std::string_view text) {
  // The length of date, separator and time without an offset. Being first, this check makes a
  // short text TooShort whatever it contains; 19 characters still fail later for want of an
  // offset.
  if (text.size() < 19) return std::unexpected(TimeParseError::TooShort);
  Scanner in{text};
  auto year = in.digits(4);
  if (!year) return std::unexpected(year.error());
  if (auto ok = in.literal('-'); !ok) return std::unexpected(ok.error());
  auto month = in_range(in.digits(2), 1, 12);
  if (!month) return std::unexpected(month.error());
  if (auto ok = in.literal('-'); !ok) return std::unexpected(ok.error());
  auto day = in_range(in.digits(2), 1, 31);
  if (!day) return std::unexpected(day.error());
  if (in.s.empty()) return std::unexpected(TimeParseError::TooShort);
  if (in.s.front() != 'T' && in.s.front() != 't' && in.s.front() != ' ') return std::unexpected(TimeParseError::Invalid);
  in.s.remove_prefix(1);
  auto hour = in_range(in.digits(2), 0, 23);
  if (!hour) return std::unexpected(hour.error());
  if (auto ok = in.literal(':'); !ok) return std::unexpected(ok.error());
  auto minute = in_range(in.digits(2), 0, 59);
  if (!minute) return std::unexpected(minute.error());
  if (auto ok = in.literal(':'); !ok) return std::unexpected(ok.error());
  // 60 is a leap second; it counts as the first second of the next minute.
  auto second = in_range(in.digits(2), 0, 60);
  if (!second) return std::unexpected(second.error());
  std::int64_t nanos = 0;
  if (in.s.starts_with('.')) {
    in.s.remove_prefix(1);
    auto fraction = in.nanoseconds();
    if (!fraction) return std::unexpected(fraction.error());
    nanos = *fraction;
  }
  auto offset = in.offset_seconds();
  if (!offset) return std::unexpected(offset.error());
  if (*offset < -kMaxOffsetSeconds || *offset > kMaxOffsetSeconds) return std::unexpected(TimeParseError::OutOfRange);
  if (!in.s.empty()) return std::unexpected(TimeParseError::TooLong);
  // Days up to 31 passed the scan for each month, so a text such as 30 February is refused here.
  auto date = make_date(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  if (!date) return std::unexpected(TimeParseError::OutOfRange);
  // May be negative or exceed a day: 00:30 at +01:00 gives 1,800 - 3,600 = -1,800 seconds, which
  // the sum with the days carries into the day before.
  std::int64_t seconds = (std::int64_t{*hour} * 60 + *minute) * 60 + *second - *offset;
  // The fraction is never negative, so the division cuts it: 999,900,000 ns become 999 ms.
  std::int64_t millis = days_since_epoch(*date) * kMillisPerDay + seconds * 1000 + nanos / 1'000'000;
  // A date at the edge of the range can leave it once the offset is applied, as
  // 0000-01-01T00:00:00+00:01 does.
  if (millis < kTimestampMin.millis || millis > kTimestampMax.millis) return std::unexpected(TimeParseError::OutOfRange);
  return Timestamp{millis};
}

bool written_timestamp_form(std::string_view text) {
  // The length comes first, so the fixed positions exist. The date's own separators are left to
  // written_date_form.
  if (text.size() != 24 || text[10] != 'T' || text[13] != ':' || text[16] != ':' || text[19] != '.' ||
      text[23] != 'Z') {
    return false;
  }
  const auto hour = time_scan::fixed_digits(text, 11, 2);
  const auto minute = time_scan::fixed_digits(text, 14, 2);
  // Held to 59 below, unlike in the parser: second 60 would be written back as the next minute.
  const auto second = time_scan::fixed_digits(text, 17, 2);
  // Every instant of the years 0000 to 9999 in UTC is within range.
  return written_date_form(text.substr(0, 10)) && hour && *hour <= 23 && minute && *minute <= 59 && second &&
         *second <= 59 && time_scan::fixed_digits(text, 20, 3);
}

Expected<Timestamp, std::string> parse_timestamp(std::string_view text) {
  auto at = parse_timestamp_kind(text);
  if (!at) return std::unexpected(std::string(time_parse_error_text(at.error())));
  return *at;
}

Date timestamp_date(Timestamp at) {
  // Instants outside the range give its first or last day.
  std::int64_t millis = std::clamp(at.millis, kTimestampMin.millis, kTimestampMax.millis);
  std::int64_t days = millis >= 0 ? millis / kMillisPerDay : -((-millis + kMillisPerDay - 1) / kMillisPerDay);
  return date_from_days(days);
}

Timestamp date_start(Date date) { return Timestamp{days_since_epoch(date) * kMillisPerDay}; }

}  // namespace korvanta
