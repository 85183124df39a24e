#include "base/utf8.hpp"

#include <gtest/gtest.h>

namespace korvanta {
namespace {

TEST(FirstCharacters, CountsCodePointsNeverCuttingOneApart) {
  EXPECT_EQ(first_characters("abc", 5), "abc");
  EXPECT_EQ(first_characters("abc", 2), "ab");
  EXPECT_EQ(first_characters("\u00e4\U0001F600x", 2), "\u00e4\U0001F600");
  EXPECT_EQ(first_characters("\u00e4\U0001F600x", 0), "");
}

}  // namespace
}  // namespace korvanta
