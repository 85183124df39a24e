#include "store/queries/like_pattern.hpp"

#include <gtest/gtest.h>

namespace korvanta::store {
namespace {

TEST(LikePattern, EscapesWildcardsAndBackslashOnceAndTrimsUnicodeSpace) {
  struct Case {
    std::string_view text;
    std::string_view pattern;
  };
  const Case cases[] = {
      {"Meier", "%Meier%"},
      {"  Meier\t", "%Meier%"},
      {"50%", "%50\\%%"},
      {"a_b", "%a\\_b%"},
      {"C:\\x", "%C:\\\\x%"},
      // A backslash before a wildcard: both escaped on their own, neither twice.
      {"\\%", "%\\\\\\%%"},
      {"\\_\\", "%\\\\\\_\\\\%"},
      // No-break space and ideographic space are white space; inner blanks stay.
      {"\u00a0Ober meier\u3000", "%Ober meier%"},
      {" \n ", "%%"},
      {"MÜLLER", "%MÜLLER%"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_like_pattern(c.text), c.pattern) << c.text;
}

}  // namespace
}  // namespace korvanta::store
