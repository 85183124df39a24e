/*
 * Checks, repairs, decodes, counts and cuts UTF-8 text. Checking, repairing and decoding share one
 * classifier, step_at, so they agree on what is valid; counting and cutting only tell continuation
 * bytes from the rest and so rely on valid text. Quoting joins both sides, repairing before it
 * cuts. No state is kept between calls.
 */
#include "base/utf8.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>

namespace korvanta {

namespace {

// The length of the valid sequence at `i`, or the error of the maximal invalid part there.
struct Step {
  std::size_t length;                     // valid: bytes of the code point
  std::optional<std::size_t> invalid_len; // set when invalid; none: the text ends inside
  bool valid;
};

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Needs i < s.size(), since the first byte is read before any bounds check.
Step step_at(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char first = byte(0);
  if (first < 0x80) return {1, std::nullopt, true};
  // Width 0 covers stray continuation bytes, C0 and C1 (only overlong forms) and F5 upwards (above
  // U+10FFFF).
  std::size_t width = first >= 0xC2 && first <= 0xDF ? 2 : first >= 0xE0 && first <= 0xEF ? 3
                      : first >= 0xF0 && first <= 0xF4                      ? 4
                                                                             : 0;
  if (width == 0) return {0, 1, false};
  if (i + 1 >= s.size()) return {0, std::nullopt, false};
  unsigned char second = byte(1);
  bool second_ok = false;
  // The second byte alone settles the remaining strict rules: the raised lower bounds after E0 and
  // F0 exclude overlong forms, the lowered upper bounds after ED and F4 exclude surrogates and
  // values above U+10FFFF.
  switch (width) {
    case 2: second_ok = continuation(second); break;
    case 3:
      second_ok = first == 0xE0 ? (second >= 0xA0 && second <= 0xBF)
                  : first == 0xED ? (second >= 0x80 && second <= 0x9F)
                                  : continuation(second);
      break;
    default:
      second_ok = first == 0xF0 ? (second >= 0x90 && second <= 0xBF)
                  : first == 0xF4 ? (second >= 0x80 && second <= 0x8F)
                                  : continuation(second);
      break;
  }
  if (!second_ok) return {0, 1, false};
  for (std::size_t k = 2; k < width; ++k) {
    if (i + k >= s.size()) return {0, std::nullopt, false};
    // The offending byte is not counted: E2 82 41 gives length 2, so 41 is read afresh as "A".
    if (!continuation(byte(k))) return {0, k, false};
  }
  return {width, std::nullopt, true};
}

// Stored and sent text is mostly ASCII: eight bytes at a time need no decoding when none of them
// has its high bit set. The index of the first byte at or after `i` that is not ASCII.
std::size_t skip_ascii(std::string_view s, std::size_t i) {
  constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
  while (i + 8 <= s.size()) {
    std::uint64_t word;
    // The copy allows any alignment, and byte order does not matter to a mask that is the same in
    // every byte.
    std::memcpy(&word, s.data() + i, 8);
    if ((word & high_bits) != 0) break;
    i += 8;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

}  // namespace

std::string Utf8Error::message() const {
  if (error_len) return fmt::format("invalid utf-8 sequence of {} bytes from index {}", *error_len, valid_up_to);
  return fmt::format("incomplete utf-8 byte sequence from index {}", valid_up_to);
}

std::optional<Utf8Error> check_utf8(std::string_view text) {
  std::size_t i = 0;
  while ((i = skip_ascii(text, i)) < text.size()) {
    Step step = step_at(text, i);
    if (!step.valid) return Utf8Error{i, step.invalid_len};
    i += step.length;
  }
  return std::nullopt;
}

std::string repair_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    Step step = step_at(text, i);
    if (step.valid) {
      out.append(text.substr(i, step.length));
      i += step.length;
    } else {
      out.append("\xEF\xBF\xBD");
      // A sequence cut off by the end has no length, so one replacement stands for all the
      // remaining bytes and the loop ends.
      i += step.invalid_len.value_or(text.size() - i);
    }
  }
  return out;
}

std::optional<CodePoint> decode_utf8_at(std::string_view text, std::size_t i) {
  const Step step = step_at(text, i);
  if (!step.valid) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[i]);
  // The shift leaves the lead byte's payload bits. For E2 82 AC the mask is 0x0F, and the value
  // grows from 0x2 to 0x82 to 0x20AC.
  char32_t value = step.length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> step.length));
  for (std::size_t k = 1; k < step.length; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return CodePoint{value, step.length};
}

std::size_t character_start(std::string_view text, std::size_t i) {
  while (i > 0 && i < text.size() && continuation(static_cast<unsigned char>(text[i]))) --i;
  return i;
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (char byte : text) count += continuation(static_cast<unsigned char>(byte)) ? 0 : 1;
  return count;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string quoted_input(std::string_view text) {
  // No character takes more than four bytes, so the repair never looks at more than this.
  const std::string repaired = repair_utf8(text.substr(0, kQuotedInputChars * 4));
  // A character split by the byte cut has at least 797 bytes before it, hence 200 characters, so
  // its replacement is dropped here.
  return std::string(first_characters(repaired, kQuotedInputChars));
}

std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (continuation(static_cast<unsigned char>(text[i]))) continue;
    // Cutting only at the start of the next character keeps the last one's continuation bytes.
    if (seen == count) return text.substr(0, i);
    ++seen;
  }
  return text;
}

}  // namespace korvanta
