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

// One code point: its value and the number of bytes it takes.
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;
};

// The code point at byte `i`, by the strict rules of check_utf8; none where the bytes there are no
// valid UTF-8. The one decoder every walk over the characters of a text goes through.
std::optional<CodePoint> decode_utf8_at(std::string_view text, std::size_t i);

// The start of the character that byte `i` of valid UTF-8 text lies in (`i` itself when it starts
// one, or is the end): where a text cut by bytes may end without splitting a character.
std::size_t character_start(std::string_view text, std::size_t i);

// The number of characters (Unicode scalar values) of valid UTF-8 text: the one measure every
// length limit is checked in.
std::size_t char_count(std::string_view text);

// The Unicode White_Space property, the one definition of white space for trimming, checking and
// collapsing a text.
bool is_unicode_white_space(char32_t c);

// At most this many characters of a caller's text are quoted back in a refusal (an unknown command
// name, a value the reader refused), so a huge input never comes back as a huge message.
inline constexpr std::size_t kQuotedInputChars = 200;

// The first kQuotedInputChars characters of the text, any invalid sequence in them repaired.
std::string quoted_input(std::string_view text);

}  // namespace korvanta
