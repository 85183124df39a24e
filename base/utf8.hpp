// UTF-8 checking shared by the JSON layer and the column decodings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvanta {

// Where a text stops being valid UTF-8: the length of its valid prefix, and the length of the
// invalid sequence there (none when the text ends inside a sequence).
struct Utf8Error {
  std::size_t valid_up_to = 0;
  std::optional<std::size_t> error_len;

  // "invalid utf-8 sequence of N bytes from index I" or "incomplete utf-8 byte sequence from index I".
  std::string message() const;
  friend bool operator==(const Utf8Error&, const Utf8Error&) = default;
};

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
std::optional<Utf8Error> check_utf8(std::string_view text);

// The text with every invalid sequence (its maximal invalid part) replaced by U+FFFD.
std::string repair_utf8(std::string_view text);

// The first `count` characters (Unicode scalar values) of valid UTF-8 text, never cut inside one.
std::string_view first_characters(std::string_view text, std::size_t count);

}  // namespace korvanta
