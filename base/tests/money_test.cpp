/*
 * Pins how checked Money arithmetic, summing and rounding behave at the edges of the type's range.
 * The tests turn each Result into text through one helper, so a value and an error can sit in the
 * same table of expected strings.
 */
#include "base/money.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace korvanta {
namespace {

// The expected strings below spell out signed 64-bit limits, so a different width for Money would
// break them.
constexpr Money kMax = std::numeric_limits<Money>::max();
constexpr Money kMin = std::numeric_limits<Money>::min();

std::string outcome(const Result<Money>& result) {
  return result ? std::to_string(*result) : result.error().message();
}

constexpr const char* kOutOfRange = "business rule violated: amount_out_of_range";

TEST(Money, CheckedArithmeticFailsOnlyOutsideTheRange) {
  struct Case {
    const char* what;
    Result<Money> result;
    const char* expected;
  };
  // -1 - min fits exactly although -min alone does not, so subtraction cannot be built as negate,
  // then add.
  const Case cases[] = {
      {"max + 1", add_amounts(kMax, 1), kOutOfRange},
      {"min + -1", add_amounts(kMin, -1), kOutOfRange},
      {"max + -1", add_amounts(kMax, -1), "9223372036854775806"},
      {"min - 1", subtract_amounts(kMin, 1), kOutOfRange},
      {"0 - min", subtract_amounts(0, kMin), kOutOfRange},
      {"-1 - min", subtract_amounts(-1, kMin), "9223372036854775807"},
      {"-min", negate_amount(kMin), kOutOfRange},
      {"-max", negate_amount(kMax), "-9223372036854775807"},
      {"-0", negate_amount(0), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.result), c.expected) << c.what;
}

TEST(Money, ARunningSumFailsAtItsFirstPartialSumOutOfRange) {
  // The full total would be kMax, which fits, but kMax + 1 already overflows before the -1 is
  // reached.
  const std::vector<Money> back_in_range = {kMax, 1, -1};
  EXPECT_EQ(outcome(sum_amounts(back_in_range)), kOutOfRange);
  // Landing exactly on kMin is still in range.
  const std::vector<Money> down_to_min = {-1, kMin + 1};
  EXPECT_EQ(outcome(sum_amounts(down_to_min)), "-9223372036854775808");
  EXPECT_EQ(outcome(sum_amounts({})), "0");
}

TEST(Money, RoundsOnceHalvesAwayFromZero) {
  struct Case {
    const char* cents;
    const char* expected;
  };
  // Rounding in two steps would turn 2.4999 into 2.5 and then 3. The range applies to the rounded
  // value: min - 0.4 rounds back to min and passes, while min - 0.5 rounds away from zero and
  // fails.
  const Case cases[] = {
      {"1234.5", "1235"},  {"-1234.5", "-1235"}, {"1234.49", "1234"}, {"0.5", "1"},
      {"-0.49", "0"},      {"2.4999", "2"},      {"-2.5", "-3"},
      {"-9223372036854775808.4", "-9223372036854775808"},
      {"-9223372036854775808.5", kOutOfRange},
      {"9223372036854775807.5", kOutOfRange},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(round_to_amount(ExactRatio(*Decimal::parse(c.cents)))), c.expected) << c.cents;
  }
}

}  // namespace
}  // namespace korvanta
