/*
 * Pins the fixed-point Decimal and the ExactRatio that carries a calculation without rounding
 * between its steps. Texts go in through dec, results come out as text through text_of, so the
 * scale is checked along with the value, which comparison alone would not show. The limits that
 * shape the expectations are a 96-bit whole number for the digits and 28 places after the point.
 * Results that cannot be represented come back as an empty optional.
 */
#include "base/decimal.hpp"
#include "base/decimal_json.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace korvanta {
namespace {

// Returns a value, so it can't use ASSERT, which needs a void function. A text that does not parse
// marks the test as failed and goes on as zero.
Decimal dec(std::string_view text) {
  auto d = Decimal::parse(text);
  EXPECT_TRUE(d.has_value()) << text;
  return d.value_or(Decimal());
}

// Gives an empty optional a text of its own, so an expected overflow or division by zero can stand
// in the same kind of comparison as a number.
std::string text_of(const std::optional<Decimal>& d) { return d ? d->to_string() : "<none>"; }

TEST(Decimal, ReadsAndWritesKeepingTheScale) {
  struct Case {
    const char* in;
    const char* out;
    std::uint32_t scale;
  };
  // The scale is the count of digits after the point as written, trailing zeros included. An
  // exponent shifts it: "1.50e1" has scale 2, less 1, which gives 15.0 with scale 1. Where the
  // shift passes zero the number is filled up instead: "1.5e2" becomes 150 with scale 0.
  const Case cases[] = {
      {"2.50", "2.50", 2},
      {"3", "3", 0},
      {"-1.5", "-1.5", 1},
      {"+7", "7", 0},
      {".5", "0.5", 1},
      {"1.", "1", 0},
      {"007.10", "7.10", 2},
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001", 28},
      {"79228162514264337593543950335", "79228162514264337593543950335", 0},
      {"-7.9228162514264337593543950335", "-7.9228162514264337593543950335", 28},
      {"-0", "-0", 0},
      {"0.00", "0.00", 2},
      // Exponent notation, taken only when plain notation fails.
      {"1e1", "10", 0},
      {"1.5e2", "150", 0},
      {"1.50e1", "15.0", 1},
      {"15E-1", "1.5", 1},
      {"2.50e0", "2.50", 2},
      {"1e-28", "0.0000000000000000000000000001", 28},
      {"-2.5E+1", "-25", 0},
  };
  for (const auto& c : cases) {
    auto d = Decimal::parse(c.in);
    ASSERT_TRUE(d.has_value()) << c.in;
    EXPECT_EQ(d->to_string(), c.out) << c.in;
    EXPECT_EQ(d->scale(), c.scale) << c.in;
  }
}

TEST(Decimal, RefusesTextThatIsNoDecimalOrDoesNotFit) {
  // Blanks, group signs, a comma, a second point and a fractional exponent are all refused. The
  // three long digit texts near the end go past one of the two limits: 96 bits, or 28 places.
  // "1e29" fails on the first, "1e-29" on the second.
  const char* cases[] = {
      "", "abc", "-", "+", ".", "-.", "1.2.3", " 1", "1 ", "1,5", "0x10", "1_000", "NaN", "inf", "--1",
      "1e", "e5", "1e+", "1e1.5", "1.5e2.5", "1ee2", "1e 2",
      "79228162514264337593543950336",       // one above 96 bits
      "0.00000000000000000000000000001",     // 29 digits after the point
      "1e-29", "1e29", "1e99999999999999999999",
      "100000000000000000000000000000000000000000000000000000",
  };
  for (const char* c : cases) EXPECT_FALSE(Decimal::parse(c).has_value()) << c;
}

TEST(Decimal, ComparesByValue) {
  EXPECT_EQ(dec("2.50"), dec("2.5"));
  EXPECT_EQ(dec("-0"), dec("0.000"));
  EXPECT_LT(dec("-1"), dec("-0.5"));
  EXPECT_LT(dec("99.99"), dec("100"));
  EXPECT_GT(dec("100.01"), dec("100"));
  EXPECT_GT(dec("0.0000000000000000000000000001"), dec("0"));
  // is_negative asks about the value, so minus zero is not negative. is_sign_negative reports the
  // sign that was written and that to_string gives back.
  EXPECT_FALSE(dec("-0").is_negative());
  EXPECT_TRUE(dec("-0").is_sign_negative());
  EXPECT_TRUE(dec("-0.01").is_negative());
}

// Short texts are read and compared on 64 bits, long ones on the wide integer: both must agree,
// also where a common scale no longer fits 64 bits.
TEST(Decimal, ShortAndLongNumbersReadAndCompareAlike) {
  for (const char* text : {"19.00", "-2.5", "+7", ".5", "1.", "-0", "0.00", "999999999999999999",
                           "-0.000000000000000001", "123456789.123456789"}) {
    auto short_form = Decimal::parse(text);
    auto long_form = Decimal::parse(std::string(text) + "e0");  // exponent notation takes the wide path
    ASSERT_TRUE(short_form && long_form) << text;
    // Comparing the two numbers by value would hide a lost scale or a lost minus on zero, so text,
    // scale and sign are compared one by one.
    EXPECT_EQ(short_form->to_string(), long_form->to_string()) << text;
    EXPECT_EQ(short_form->scale(), long_form->scale()) << text;
    EXPECT_EQ(short_form->is_sign_negative(), long_form->is_sign_negative()) << text;
  }
  struct Case {
    const char* left;
    const char* right;
    int order;
  };
  // To compare 18446744073709551615 with 18446744073709551614.9, the left side is brought to one
  // place, 184467440737095516150, which no longer fits 64 bits. A wrapped product would give the
  // wrong order.
  const Case cases[] = {
      {"18446744073709551615", "18446744073709551615.0", 0},  // the scaled left side passes 64 bits
      {"18446744073709551615", "18446744073709551614.9", 1},
      {"-18446744073709551615", "0.1", -1},
      {"999999999999999999", "1000000000000000000.00", -1},
      {"-2.5", "-2.49", -1},
      {"-0", "0.0", 0},
      {"-0.000000000000000001", "0", -1},
      {"79228162514264337593543950335", "7922816251426433759354395033.5", 1},
  };
  for (const auto& c : cases) {
    const auto order = dec(c.left) <=> dec(c.right);
    EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order) << c.left << " <=> " << c.right;
    // The sides are swapped as well, because the number that has to be scaled up is then the other
    // operand. The answer must be the exact opposite.
    const auto reversed = dec(c.right) <=> dec(c.left);
    EXPECT_EQ(reversed < 0 ? -1 : reversed > 0 ? 1 : 0, -c.order) << c.right << " <=> " << c.left;
  }
}

TEST(Decimal, NormalizedDropsTrailingZerosAndTheSignOfZero) {
  // Zeros are dropped after the point and nowhere else, so "100" stays 100 and does not shrink to
  // a shorter number.
  const std::pair<const char*, const char*> cases[] = {
      {"2.500", "2.5"}, {"3.0", "3"}, {"-0.0", "0"}, {"100", "100"}, {"0.000", "0"}, {"1.00001", "1.00001"},
      {"-12.3400", "-12.34"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(dec(in).normalized().to_string(), out) << in;
}

TEST(Decimal, NegatedKeepsTheDigitsAndScaleAndLeavesZeroUnsigned) {
  const std::pair<const char*, const char*> cases[] = {
      {"2.50", "-2.50"}, {"-0.3", "0.3"}, {"0.00", "0.00"}, {"-0.00", "0.00"},
      {"79228162514264337593543950335", "-79228162514264337593543950335"},
  };
  for (const auto& [in, out] : cases) {
    // The scale is compared with that of the input, since "-2.50" and "-2.5" would be equal as
    // values.
    const Decimal negated = dec(in).negated();
    EXPECT_EQ(negated.to_string(), out) << in;
    EXPECT_EQ(negated.scale(), dec(in).scale()) << in;
  }
}

TEST(Decimal, RoundsHalvesAwayFromZero) {
  struct Case {
    const char* in;
    std::uint32_t places;
    const char* out;
  };
  // 9.995 to two places carries through to 10.00 and keeps both places. Rounding 1.2 to three
  // places leaves it as it is: missing places are not filled with zeros.
  const Case cases[] = {
      {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"}, {"2.5", 0, "3"},
      {"-2.5", 0, "-3"},    {"1.2", 3, "1.2"},      {"0.49", 0, "0"},     {"9.995", 2, "10.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(dec(c.in).rounded(c.places).to_string(), c.out) << c.in;

  EXPECT_EQ(dec("12.5").round_to_i64(), 13);
  EXPECT_EQ(dec("-12.5").round_to_i64(), -13);
  EXPECT_EQ(dec("12.4999").round_to_i64(), 12);
  // The largest 64-bit value ends in 807, so .4 rounds down and still fits, while .5 would round
  // up to 808 and gives no result. The negative side has the same edge at 808.
  EXPECT_EQ(dec("9223372036854775807.4").round_to_i64(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(dec("9223372036854775807.5").round_to_i64(), std::nullopt);
  EXPECT_EQ(dec("-9223372036854775808.4").round_to_i64(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(dec("-9223372036854775808.5").round_to_i64(), std::nullopt);
}

TEST(Decimal, ArithmeticIsExactWhereItFitsAndRefusesOverflow) {
  // Sums and differences take the larger scale of the two operands, products the sum of both
  // scales: 2.50 times 2 is 5.00.
  EXPECT_EQ(text_of(dec("2.50").checked_add(dec("1"))), "3.50");
  EXPECT_EQ(text_of(dec("2.50").checked_sub(dec("3"))), "-0.50");
  EXPECT_EQ(text_of(dec("2.50").checked_mul(dec("2"))), "5.00");
  EXPECT_EQ(text_of(dec("10").checked_div(dec("4"))), "2.5");
  // A quotient that does not end is cut at 28 places and the last one is rounded, which is why two
  // thirds ends in 7.
  EXPECT_EQ(text_of(dec("1").checked_div(dec("3"))), "0.3333333333333333333333333333");
  EXPECT_EQ(text_of(dec("2").checked_div(dec("3"))), "0.6666666666666666666666666667");
  EXPECT_EQ(text_of(dec("-1").checked_div(dec("-8"))), "0.125");
  EXPECT_EQ(text_of(dec("1").checked_div(dec("-8"))), "-0.125");
  // A zero with a scale is still a zero divisor.
  EXPECT_EQ(text_of(dec("1").checked_div(dec("0.00"))), "<none>");
  // The fraction gives way before the integer part does.
  EXPECT_EQ(text_of(dec("7.9228162514264337593543950335").checked_mul(dec("10"))),
            "79.228162514264337593543950335");
  // The product's first digit lies beyond the 28th place, so it rounds to zero. That counts as a
  // result, not as a failure, and keeps the 28 places.
  EXPECT_EQ(text_of(dec("0.0000000000000001").checked_mul(dec("0.0000000000000005"))),
            "0.0000000000000000000000000000");
  // With no fraction to give up, one above the largest value has no result. Adding -1 to the same
  // number must still work.
  EXPECT_EQ(text_of(dec("79228162514264337593543950335").checked_add(dec("1"))), "<none>");
  EXPECT_EQ(text_of(dec("79228162514264337593543950335").checked_add(dec("-1"))), "79228162514264337593543950334");
  EXPECT_EQ(text_of(dec("10000000000000000").checked_mul(dec("10000000000000"))), "<none>");
}

TEST(ExactRatio, RoundsOnceAtTheEnd) {
  // 7 units at 85.50 an hour, twelve units to the hour: 4987.5 cents.
  EXPECT_EQ((ExactRatio(dec("7")) * 8550).divided_by(12).round_to_i64(), 4988);
  // The exact value is -4987.5 and goes to -4988: halves move away from zero on the negative side
  // too.
  EXPECT_EQ((ExactRatio(dec("-7")) * 8550).divided_by(12).round_to_i64(), -4988);
  // 10002 cents at 12.5 % plus 12.5 %: one rounding of 2500.5.
  EXPECT_EQ((ExactRatio(10002) * (ExactRatio(dec("12.5")) + ExactRatio(dec("12.5")))).divided_by(100).round_to_i64(),
            2501);
  // The exact 0.4 rounds to 0; the exact half in the next line rounds to 1.
  EXPECT_EQ((ExactRatio(dec("0.2")) * 2).round_to_i64(), 0);
  EXPECT_EQ((ExactRatio(dec("0.5")) * 1).round_to_i64(), 1);
  EXPECT_EQ((ExactRatio(std::numeric_limits<std::int64_t>::max()) * dec("1.5")).round_to_i64(), std::nullopt);
  EXPECT_EQ(text_of(ExactRatio(1).divided_by(3).round_to_decimal(4)), "0.3333");
  // Minus one eighth is -0.125, a half at the third place, so the result is -0.13.
  EXPECT_EQ(text_of(ExactRatio(-1).divided_by(8).round_to_decimal(2)), "-0.13");
}

TEST(ExactRatio, CopiesAndMovesKeepTheValue) {
  // Numerators past any small in-place width, so a copy or move that shared or lost the digits shows.
  const ExactRatio wide = ExactRatio(std::numeric_limits<std::int64_t>::max()) * ExactRatio(dec("1.5")) * 4;
  const ExactRatio third = ExactRatio(1).divided_by(3);

  ExactRatio copy = wide;
  ExactRatio moved = std::move(copy);
  copy = third;  // a moved-from value takes a new one
  // wide is the largest 64-bit value times 1.5 times 4, that is times 6. Dividing by 6 must give
  // that value back digit for digit.
  EXPECT_EQ(text_of(moved.divided_by(6).round_to_decimal(0)), "9223372036854775807");
  EXPECT_EQ(text_of(copy.round_to_decimal(3)), "0.333");

  ExactRatio assigned(0);
  assigned = moved;
  // Moves in the opposite direction, then assigns to the object just moved from, so both objects
  // have been a source and a target before they are compared.
  moved = std::move(assigned);
  assigned = moved;
  EXPECT_EQ(text_of((moved - assigned).round_to_decimal(0)), "0");
  EXPECT_EQ(text_of(assigned.divided_by(6).round_to_decimal(0)), "9223372036854775807");
  // The value that was copied first must be untouched by the moves and assignments made with its
  // copies.
  EXPECT_EQ(text_of(wide.divided_by(6).round_to_decimal(0)), "9223372036854775807");
}

TEST(DecimalJson, AStringInEitherNotationNeverANumber) {
  struct Case {
    const char* in;
    const char* out;  // written back, or the refusal
  };
  // A number is refused even where it would be exact, as 20 is. The exponent form is read but not
  // kept: "1E2" is written back as "100".
  const Case cases[] = {
      {R"("2.50")", R"("2.50")"},
      {R"("-0.5")", R"("-0.5")"},
      {R"("1E2")", R"("100")"},
      {"20", "invalid type: integer `20`, expected a Decimal type representing a fixed-point number"},
      {"2.5", "invalid type: floating point `2.5`, expected a Decimal type representing a fixed-point number"},
      {"null", "invalid type: null, expected a Decimal type representing a fixed-point number"},
      {R"("")", "invalid value: string \"\", expected a Decimal type representing a fixed-point number"},
      {R"(" 1")", "invalid value: string \" 1\", expected a Decimal type representing a fixed-point number"},
  };
  for (const auto& c : cases) {
    auto d = from_json_text<Decimal>(c.in);
    // Success and refusal land in one text column. The message is the refusal without line and
    // column.
    EXPECT_EQ(d ? to_compact_text(Json(*d)) : d.error().message, c.out) << c.in;
  }
}

}  // namespace
}  // namespace korvanta
