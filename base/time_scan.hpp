// The steps the date and timestamp readers share: digits and one literal character, each taken
// from the front of the rest of the text, with the reader's failure kinds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/date.hpp"
#include "base/expected.hpp"

namespace korvanta::time_scan {

// At least `min` and at most `max` digits: fewer characters than `min` is TooShort, a non-digit
// before `min` Invalid, a number beyond 64 bits OutOfRange.
inline Expected<std::int64_t, TimeParseError> digits(std::string_view& s, std::size_t min, std::size_t max) {
  if (s.size() < min) return std::unexpected(TimeParseError::TooShort);
  std::int64_t n = 0;
  std::size_t i = 0;
  for (; i < std::min(max, s.size()); ++i) {
    char c = s[i];
    if (c < '0' || c > '9') {
      if (i < min) return std::unexpected(TimeParseError::Invalid);
      break;
    }
    if (n > (INT64_MAX - (c - '0')) / 10) return std::unexpected(TimeParseError::OutOfRange);
    n = n * 10 + (c - '0');
  }
  s.remove_prefix(i);
  return n;
}

// The number written as exactly `width` digits from `at` of the fixed-width forms; none when one of
// them is not a digit (or the text ends before).
inline std::optional<unsigned> fixed_digits(std::string_view s, std::size_t at, std::size_t width) {
  if (at + width > s.size()) return std::nullopt;
  unsigned n = 0;
  for (const char c : s.substr(at, width)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  return n;
}

// The character `c`: none left is TooShort, another one Invalid.
inline Expected<void, TimeParseError> literal(std::string_view& s, char c) {
  if (s.empty()) return std::unexpected(TimeParseError::TooShort);
  if (s.front() != c) return std::unexpected(TimeParseError::Invalid);
  s.remove_prefix(1);
  return {};
}

}  // namespace korvanta::time_scan
