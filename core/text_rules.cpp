/*
 * Scans, cleans and checks UTF-8 text for validators. The scans step through next_code_point and
 * copy whole characters, so a multi-byte one is never split, while the Unicode case mappings go
 * through ICU. The e-mail and file-name rules are built from these pieces. The length checks
 * return nothing and append to the caller's error list, so the order of calls is the order of the
 * errors.
 */
#include "core/text_rules.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <utility>

#include "base/utf8.hpp"

namespace korvanta::core {

namespace {

// The code point at `i` of valid UTF-8, and the index after it.
std::pair<char32_t, std::size_t> next_code_point(std::string_view text, std::size_t i) {
  // The fallback has length 1, so the index moves on even when decoding fails and the loops below
  // end.
  const auto cp = decode_utf8_at(text, i).value_or(CodePoint{0xFFFD, 1});
  return {cp.value, i + cp.length};
}

bool is_control(char32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

template <class Map>
std::string map_case(std::string_view text, Map&& map) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  map(unicode);
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace

bool contains_white_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto [cp, next] = next_code_point(text, i);
    if (is_unicode_white_space(cp)) return true;
    i = next;
  }
  return false;
}

bool contains_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto [cp, next] = next_code_point(text, i);
    if (is_control(cp)) return true;
    i = next;
  }
  return false;
}

std::string strip_control_chars(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t kept = 0;
  // `kept` counts characters, not bytes, and a limit of 0 gives an empty text.
  for (std::size_t i = 0; i < text.size() && kept < limit;) {
    auto [cp, next] = next_code_point(text, i);
    if (!is_control(cp)) {
      out.append(text.substr(i, next - i));
      ++kept;
    }
    i = next;
  }
  return out;
}

std::string unicode_lowercase(std::string_view text) {
  // The root locale keeps the result independent of the machine's settings; Turkish rules, for
  // example, map "I" to a dotless letter.
  return map_case(text, [](icu::UnicodeString& s) { s.toLower(icu::Locale::getRoot()); });
}

std::string unicode_uppercase(std::string_view text) {
  return map_case(text, [](icu::UnicodeString& s) { s.toUpper(icu::Locale::getRoot()); });
}

std::string ascii_uppercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of multi-byte characters lie outside a to z, so they pass unchanged.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string collapse_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_space = false;
  for (std::size_t i = 0; i < text.size();) {
    auto [cp, next] = next_code_point(text, i);
    if (is_unicode_white_space(cp)) {
      in_space = true;
    } else {
      // The blank is written only once another character follows, so white space at either end
      // leaves none: " a \t b " gives "a b".
      if (in_space && !out.empty()) out.push_back(' ');
      in_space = false;
      out.append(text.substr(i, next - i));
    }
    i = next;
  }
  return out;
}

std::optional<std::string> normalise_email(std::optional<std::string> email) {
  email = trim_optional(std::move(email));
  if (email) *email = unicode_lowercase(*email);
  return email;
}

bool is_plausible_email(std::string_view email) {
  const auto at = email.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  if (email.find('.', at + 1) == std::string_view::npos) return false;
  return !contains_white_space(email);
}

void check_text_length(FieldErrors& errors, std::string_view field, std::string_view text, std::size_t limit) {
  // A text of exactly `limit` characters passes.
  if (char_count(text) > limit) push_field_error(errors, field, "too_long");
}

void check_length(FieldErrors& errors, std::string_view field, const std::optional<std::string>& text,
                  std::size_t limit) {
  if (text) check_text_length(errors, field, *text, limit);
}

std::string clean_file_name(std::string_view name, std::size_t limit, std::string_view fallback) {
  // The folder goes first, so it does not use up the limit. "dir/" leaves nothing and yields the
  // fallback.
  if (const auto separator = name.find_last_of("/\\"); separator != std::string_view::npos) {
    name.remove_prefix(separator + 1);
  }
  std::string cleaned = strip_control_chars(name, limit);
  return cleaned.empty() ? std::string(fallback) : cleaned;
}

}  // namespace korvanta::core
