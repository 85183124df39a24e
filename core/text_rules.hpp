// The text rules the master-data validators share: lengths in Unicode scalar values, white space
// by the Unicode White_Space property, the Unicode case mappings, and the e-mail address test.
// Every input is valid UTF-8 (the JSON reader refuses anything else).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/utf8.hpp"

namespace korvanta::core {

bool contains_white_space(std::string_view text);

// A C0 or C1 control character: U+0000 to U+001F or U+007F to U+009F (tab and line feed too).
bool contains_control_character(std::string_view text);

// The text without its control characters, cut after `limit` of the characters that remain
// (dropped ones do not count).
std::string strip_control_chars(std::string_view text, std::size_t limit);

// The name a stored file keeps: the text after the last "/" or "\" (a name may still carry a
// Windows or POSIX folder), control characters dropped, the first `limit` of the remaining
// characters, blanks kept; `fallback` when nothing is left.
std::string clean_file_name(std::string_view name, std::size_t limit, std::string_view fallback);

// The full Unicode case mappings (one character may become several: "ß" upper-cases to "SS").
std::string unicode_lowercase(std::string_view text);
std::string unicode_uppercase(std::string_view text);

// Only a to z become A to Z (A to Z become a to z); every other byte stays.
std::string ascii_uppercase(std::string_view text);
std::string ascii_lowercase(std::string_view text);

// The pieces between runs of white space, joined by one blank; the text is already trimmed.
std::string collapse_white_space(std::string_view text);

// Trimmed, absent when empty, then lower-cased with the full Unicode mapping.
std::optional<std::string> normalise_email(std::optional<std::string> email);

// An "@" that is not the first character, a "." somewhere after the first "@", and no white space
// anywhere. Nothing else is asked of an address.
bool is_plausible_email(std::string_view email);

// Adds (field, "too_long") when the text is present and longer than `limit` characters.
void check_length(FieldErrors& errors, std::string_view field, const std::optional<std::string>& text,
                  std::size_t limit);
void check_text_length(FieldErrors& errors, std::string_view field, std::string_view text, std::size_t limit);

}  // namespace korvanta::core
