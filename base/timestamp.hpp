// Instants in UTC with whole milliseconds. Every stored instant is written as the 24-character
// RFC 3339 text "YYYY-MM-DDTHH:MM:SS.mmmZ"; that fixed width is what lets queries order by the
// plain text of a timestamp column.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/date.hpp"
#include "base/expected.hpp"

namespace korvanta {

struct Timestamp {
  std::int64_t millis = 0;  // since 1970-01-01T00:00:00Z

  static constexpr Timestamp from_millis(std::int64_t millis) { return Timestamp{millis}; }
  friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
  friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// The first and last instants of the text form (years 0000 to 9999).
inline constexpr Timestamp kTimestampMin{-62167219200000};
inline constexpr Timestamp kTimestampMax{253402300799999};

// The clock that operations read, cut down to whole milliseconds (never rounded up): the system
// clock, unless set_clock has set it. The log reads the system clock itself.
Timestamp now_millis();

// From now on the clock reads `at`, running on from there at the system clock's pace (the test
// harness's --now). Called at start, before other threads read the clock.
void set_clock(Timestamp at);

// The calendar date of the instant in the local time zone (TZ; UTC when unset or unknown).
Date local_date(Timestamp at);

// The 24-character text form. An instant outside the years 0000 to 9999 (which no reader produces)
// is written as the nearest end of that range, so the text keeps its width.
std::string fmt_timestamp(Timestamp at);
std::array<char, 24> timestamp_chars(Timestamp at);

// RFC 3339 (section 5.6), also with "t" or a blank between date and time, any number of fraction
// digits (cut down to milliseconds), and "Z", "z" or a "+HH:MM"/"-HH:MM" offset. The error is one
// of the texts of `time_parse_error_text`; an instant outside the years 0000 to 9999 (in UTC) is
// "input is out of range".
Expected<Timestamp, std::string> parse_timestamp(std::string_view text);
Expected<Timestamp, TimeParseError> parse_timestamp_kind(std::string_view text);
// Whether the text is the one fmt_timestamp writes for the instant parse_timestamp reads from it (so
// the 24-character form in UTC, without a leap second): then it is its own text, and a writer may
// copy it instead of reading and writing it again.
bool written_timestamp_form(std::string_view text);

// The UTC calendar date of the instant.
Date timestamp_date(Timestamp at);
// Midnight UTC at the start of the date.
Timestamp date_start(Date date);

}  // namespace korvanta
