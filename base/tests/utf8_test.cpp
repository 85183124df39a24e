/*
 * Covers the UTF-8 helpers for cutting, counting, decoding and validating text, for recognising
 * Unicode white space, and for shortening quoted input. Valid characters of one to four bytes
 * stand beside malformed bytes, and decode_utf8_at and check_utf8 are held to the same verdict.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace korvanta {
namespace {

TEST(FirstCharacters, CountsCodePointsNeverCuttingOneApart) {
  EXPECT_EQ(first_characters("abc", 5), "abc");
  EXPECT_EQ(first_characters("abc", 2), "ab");
  // Two characters here are six bytes, two for the first and four for the second, so a limit
  // counted in bytes would cut too early.
  EXPECT_EQ(first_characters("\u00e4\U0001F600x", 2), "\u00e4\U0001F600");
  EXPECT_EQ(first_characters("\u00e4\U0001F600x", 0), "");
}

TEST(DecodeUtf8, TakesEachLengthAndRefusesWhatCheckUtf8Refuses) {
  struct Case {
    std::string_view text;
    std::optional<CodePoint> expected;
  };
  const Case cases[] = {
      {"A", CodePoint{0x41, 1}},
      {"\u00e4", CodePoint{0xE4, 2}},
      {"\u20ac", CodePoint{0x20AC, 3}},
      {"\U0001F600", CodePoint{0x1F600, 4}},
      {"\xC0\x80", std::nullopt},          // overlong NUL
      {"\xED\xA0\x80", std::nullopt},     // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt}, // above U+10FFFF
      {"\xE2\x82", std::nullopt},          // cut short
      {"\x80", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const auto cp = decode_utf8_at(c.text, 0);
    ASSERT_EQ(cp.has_value(), c.expected.has_value());
    if (cp) {
      EXPECT_EQ(cp->value, c.expected->value);
      EXPECT_EQ(cp->length, c.expected->length);
    }
    // Each text is one character or starts with a fault, so decoding at 0 and checking the whole
    // text must agree.
    EXPECT_EQ(cp.has_value(), !check_utf8(c.text).has_value());
  }
  // One, two, three and four bytes: ten bytes, but four characters.
  EXPECT_EQ(char_count("a\u00e4\u20ac\U0001F600"), 4u);
}

// Long ASCII runs are skipped a word at a time: the error must still name the exact byte, wherever
// it falls within or after a word.
TEST(CheckUtf8, NamesTheFirstBadByteAfterAsciiRunsOfAnyLength) {
  struct Case {
    std::string text;
    std::optional<std::size_t> valid_up_to;
    std::optional<std::size_t> error_len;
  };
  // In the fourth case eight letters, a two-byte character and nine letters put the bad byte at
  // 19. A text that ends inside a character, as after 23 letters, has no error_len, since further
  // bytes could still complete it.
  const Case cases[] = {
      {std::string(16, 'a'), std::nullopt, std::nullopt},
      {std::string(17, 'a') + "\xFF", 17, 1},
      {std::string(7, 'a') + "\xFF" + std::string(9, 'a'), 7, 1},
      {std::string(8, 'a') + "\u00e4" + std::string(9, 'b') + "\x80", 19, 1},
      {std::string(23, 'a') + "\xE2\x82", 23, std::nullopt},
      {std::string(9, 'a') + "\u20ac" + std::string(8, 'c'), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const auto error = check_utf8(c.text);
    ASSERT_EQ(error.has_value(), c.valid_up_to.has_value());
    if (error) {
      EXPECT_EQ(error->valid_up_to, *c.valid_up_to);
      EXPECT_EQ(error->error_len, c.error_len);
    }
  }
}

TEST(CharacterStart, StepsBackOutOfACharacterOnly) {
  const std::string_view text = "a\u20acb";  // a, three bytes, b
  // The three-byte character fills 1 to 3, so 0, 1 and 4 are starts and 5 is the end of the text;
  // these stay where they are.
  for (std::size_t i : {0u, 1u, 4u, 5u}) EXPECT_EQ(character_start(text, i), i);
  EXPECT_EQ(character_start(text, 2), 1u);
  EXPECT_EQ(character_start(text, 3), 1u);
}

TEST(WhiteSpace, IsTheUnicodePropertyNotJustAscii) {
  for (char32_t c : {U'\t', U'\n', U'\r', U' ', U'\u0085', U'\u00A0', U'\u2003', U'\u2028', U'\u3000'}) {
    EXPECT_TRUE(is_unicode_white_space(c)) << static_cast<std::uint32_t>(c);
  }
  // Zero-width space and the byte order mark are format characters, not white space.
  for (char32_t c : {U'a', U'\u200B', U'\uFEFF', U'\u00AD', U'\0'}) {
    EXPECT_FALSE(is_unicode_white_space(c)) << static_cast<std::uint32_t>(c);
  }
}

TEST(QuotedInput, KeepsTheFirstTwoHundredCharactersRepaired) {
  EXPECT_EQ(quoted_input("kurz"), "kurz");
  EXPECT_EQ(quoted_input(std::string(100'000, 'x')), std::string(200, 'x'));
  std::string umlauts;
  // These are 600 bytes, so the limit of 200 must count characters and keep 400 bytes.
  for (int i = 0; i < 300; ++i) umlauts += "\u00e4";
  EXPECT_EQ(char_count(quoted_input(umlauts)), 200u);
  // The literal is split because the hex escape would otherwise take the b as a further digit.
  EXPECT_EQ(quoted_input("a\xFF" "b"), "a\uFFFD" "b");
}

}  // namespace
}  // namespace korvanta
