/*
 * Checks the arithmetic that turns draft lines into an invoice: a line's net, the tax on a net,
 * the full preview with its tax groups and totals, and the negation of such a preview. Small
 * builders make lines and tax codes from text, and the table tests reduce a result to one string,
 * so that an amount and a refusal share the same expected column. The tests climb from single
 * amounts to whole invoices, because the later sums rest on the rounding pinned first. Amounts are
 * whole cents, and a value that leaves the range of Money must come back as an error, not wrap
 * around.
 */
#include "core/invoice/calculation.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace korvanta::core::invoice {
namespace {

constexpr Money kMax = std::numeric_limits<Money>::max();
constexpr Money kMin = std::numeric_limits<Money>::min();
// The complete message, compared for equality, so a change of its wording fails each range case
// below.
constexpr const char* kOutOfRange = "business rule violated: amount_out_of_range";

// The text fixes the scale as well as the value: "1.50" and "7.0" are expected back from to_string
// with their zeros, so write trailing zeros where a test looks at them.
Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }

// The defaults describe an undiscounted line under S19. A test that leaves out the tax code
// therefore needs a configuration containing S19, or the line counts as unknown.
store::DraftLine line(std::string_view quantity, Money unit_price, std::string_view discount = "0",
                      std::string_view tax_code = "S19") {
  return {.description = "Ausbeulen",
          .quantity = dec(quantity),
          .unit = std::nullopt,
          .unit_price = unit_price,
          .discount_percent = dec(discount),
          .tax_code = std::string(tax_code)};
}

// The treatment is not set here and keeps the default of the type, which the group comparisons
// below expect to be taxable.
store::TaxCode code(std::string_view name, std::string_view rate, std::string_view label = "USt") {
  return {.code = std::string(name), .label = std::string(label), .rate_percent = dec(rate)};
}

const std::vector<store::TaxCode> kS19 = {code("S19", "19")};

// A success becomes its decimal digits and a failure its message, so one string comparison also
// catches an amount where a refusal was expected.
std::string outcome(const Result<Money>& result) {
  return result ? std::to_string(*result) : result.error().message();
}

// Each case is chosen so that a plausible mistake (half-even rounding, truncation, rounding the
// product before the discount) lands on another cent.
TEST(InvoiceLineNet, ExactThenRoundedOnceHalvesAwayFromZero) {
  struct Case {
    const char* what;
    store::DraftLine line;
    const char* net;
  };
  // The first row in full: 2.5 x 1999 = 4997.5, times 90 / 100 = 4497.75, rounded to 4498. At a
  // discount of 150 the factor is 100 - 150 = -50, so 1000 becomes -500. In the last row the net
  // would not matter: 100 plus the largest decimal already fails.
  const Case cases[] = {
      {"2.5 x 19.99 less 10 %: 4497.75", line("2.5", 1999, "10"), "4498"},
      {"a half cent up, where half-even would keep 2", line("0.5", 5), "3"},
      {"a half cent down on the negative side", line("0.5", -1), "-1"},
      {"0.49 of a cent is no cent, where rounding up would give 1", line("0.49", 1), "0"},
      {"truncation would give 1, the exact 1.995 rounds to 2", line("0.665", 3), "2"},
      {"the product rounded before the discount would give 1", line("0.5", 1, "50"), "0"},
      {"a full discount", line("3", 123457, "100"), "0"},
      {"a discount above 100 turns the price round", line("1", 1000, "150"), "-500"},
      {"a negative discount is a surcharge", line("1", 1000, "-10"), "1100"},
      {"the most negative amount is a net", line("1", kMin), "-9223372036854775808"},
      {"beyond the range", line("1.0001", kMax), kOutOfRange},
      {"100 minus a discount the decimal cannot hold", line("1", 1, "-79228162514264337593543950335"), kOutOfRange},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(line_net(c.line)), c.net) << c.what;
}

// quantity x unit price is a Decimal product of its own, held to 96 bits whatever the discount does
// after it; 79228162514264337593543950335 is the largest mantissa, 2^96 - 1.
TEST(InvoiceLineNet, TheProductOfQuantityAndPriceIsHeldTo96Bits) {
  const std::string largest = "79228162514264337593543950335";
  const std::string leaves_1e26 = "99." + std::string(26, '9');  // 100 minus it: 10^-26
  struct Case {
    const char* what;
    store::DraftLine line;
    const char* net;
  };
  // With a full discount the net would be 0, so the refusals in rows two and three can come only
  // from the product itself. The last row goes on with 23768448754279301278063185101 x 10^-26 /
  // 100, about 2.38, which rounds to 2.
  const Case cases[] = {
      {"at the bound, a full discount", line(largest, 1, "100"), "0"},
      {"past the bound, a full discount", line(largest, 2, "100"), kOutOfRange},
      {"past the bound below zero, a full discount", line(largest, -2, "100"), kOutOfRange},
      {"at the bound, a discount leaving 10^-26: 7.92 cents", line(largest, 1, leaves_1e26), "8"},
      {"past the bound, the same discount: 15.85 cents", line(largest, 2, leaves_1e26), kOutOfRange},
      {"at the bound, no discount: the factor 100 takes it past", line(largest, 1), kOutOfRange},
      // 23768448754279301278063185100.5 needs 98 bits with its fraction digit and 95 without: the
      // digit is given up (rounding half away from zero) and the line goes on.
      {"past the bound only in a fraction digit", line("7922816251426433759354395033.5", 3, leaves_1e26), "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(line_net(c.line)), c.net) << c.what;
}

TEST(InvoiceTaxAmount, FromTheRoundedNet) {
  struct Case {
    Money net;
    const char* rate;
    const char* tax;
  };
  // The last two rows straddle the upper end: 100 % of the largest amount is that amount again,
  // while 100.01 % lies beyond it.
  const Case cases[] = {
      {1150, "19", "219"},    // 218.5
      {-1150, "19", "-219"},  // -218.5
      {1050, "19", "200"},    // 199.5
      {3, "19", "1"},         // 0.57; the unrounded net 2.5 of line("0.5", 5) would give 0
      {123456, "0", "0"},
      {1000, "7.0", "70"},
      {kMax, "100", "9223372036854775807"},
      {kMax, "100.01", kOutOfRange},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(tax_amount(c.net, dec(c.rate))), c.tax) << c.net << " at " << c.rate;
}

// Drops the preview, since only the failure text matters to its caller; "ok" can't be mistaken for
// one of the expected messages.
std::string errors_of(const Result<DraftPreview>& result) {
  if (result) return "ok";
  std::string text = result.error().message();
  return text;
}

TEST(InvoiceCalculation, PerLineAndPerTotalRoundingGiveTheirOwnCent) {
  // Three nets of 1150, 1150 and 1250 under 19 %: the group of 3550 gives 674.5 -> 675; each line
  // apart gives 218.5 + 218.5 + 237.5 -> 219 + 219 + 238 = 676. Half-even would give 674.
  const std::vector<store::DraftLine> lines = {line("1", 1150), line("1", 1150), line("1", 1250)};
  struct Case {
    store::TaxRounding rounding;
    Money tax;
  };
  // Both modes see the same lines and the same group net, so the tax alone may differ: the gross
  // is 4225 by group and 4226 by line.
  for (const auto& c : {Case{store::TaxRounding::per_tax_code_total, 675}, Case{store::TaxRounding::per_line, 676}}) {
    auto preview = calculate_invoice(lines, kS19, c.rounding);
    // Stops the test before the preview is dereferenced. The streamed error is evaluated only when
    // the assertion fails, which is when there is one to read.
    ASSERT_TRUE(preview) << preview.error().message();
    ASSERT_EQ(preview->tax_groups.size(), 1u);
    EXPECT_EQ(preview->tax_groups[0].net, 3550);
    EXPECT_EQ(preview->tax_groups[0].tax, c.tax) << store::key_of(c.rounding);
    EXPECT_EQ(preview->totals, (store::DocumentTotals{3550, c.tax, 3550 + c.tax}));
  }
}

TEST(InvoiceCalculation, LinesKeepTheirOrderAndGroupsFollowTheConfiguration) {
  const std::vector<store::TaxCode> codes = {code("A", "7.0", "ermäßigt"), code("B", "19"), code("C", "0")};
  // The lines come as B, A, B against a configuration of A, B, C, so grouping by first appearance
  // would put B in front and fail.
  const std::vector<store::DraftLine> lines = {line("2", 500, "0", "B"), line("1.50", 1000, "0", "A"),
                                               line("1", 100, "0", "B")};
  auto preview = calculate_invoice(lines, codes, store::TaxRounding::per_tax_code_total);
  ASSERT_TRUE(preview) << preview.error().message();

  ASSERT_EQ(preview->lines.size(), 3u);
  EXPECT_EQ(preview->lines[0].position, 1u);
  EXPECT_EQ(preview->lines[1].position, 2u);
  EXPECT_EQ(preview->lines[2].position, 3u);
  EXPECT_EQ(preview->lines[1].quantity.to_string(), "1.50");
  EXPECT_EQ(preview->lines[1].tax_rate_percent.to_string(), "7.0");
  EXPECT_EQ(preview->lines[1].net, 1500);

  ASSERT_EQ(preview->tax_groups.size(), 2u);  // C has no line and no group
  EXPECT_EQ(preview->tax_groups[0], (store::TaxGroup{"A", "ermäßigt", store::TaxTreatment::taxable, dec("7.0"), 1500, 105}));
  // The two B lines are 2 x 500 and 1 x 100: net 1100, tax 209. With 105 on the 1500 of A the tax
  // total is 314.
  EXPECT_EQ(preview->tax_groups[1], (store::TaxGroup{"B", "USt", store::TaxTreatment::taxable, dec("19"), 1100, 209}));
  // Compares the text so that the scale written in the configuration is pinned too, not just the
  // numeric value.
  EXPECT_EQ(preview->tax_groups[0].rate_percent.to_string(), "7.0");
  EXPECT_EQ(preview->totals, (store::DocumentTotals{2600, 314, 2914}));

  // These are indices from zero, unlike the positions, which start at 1: 0 and 2 stand for
  // positions 1 and 3.
  EXPECT_EQ(lines_with_tax_code(preview->lines, codes[1]), (std::vector<std::size_t>{0, 2}));
  EXPECT_TRUE(lines_with_tax_code(preview->lines, codes[2]).empty());
}

TEST(InvoiceCalculation, AnEmptyDraftHasNoGroupsAndZeroTotals) {
  auto preview = calculate_invoice({}, kS19, store::TaxRounding::per_line);
  ASSERT_TRUE(preview);
  EXPECT_EQ(*preview, DraftPreview{});
}

TEST(InvoiceCalculation, UnknownCodesOnePerLineUnlessARangeFailureComesFirst) {
  struct Case {
    const char* what;
    std::vector<store::DraftLine> lines;
    const char* error;
  };
  // One entry per offending line, even where the texts are identical; the entries don't say which
  // line they belong to.
  const char* kTwoUnknown = "validation failed: lines.tax_code: unknown, lines.tax_code: unknown";
  // The last three rows fail at later stages: 200 % of the largest amount as tax, then kMax + 1 as
  // group net, then a net and a tax that each fit but whose sum does not.
  const Case cases[] = {
      {"lines 1 and 3 unknown", {line("1", 1, "0", "X"), line("1", 1), line("1", 1, "0", "Y")}, kTwoUnknown},
      {"a trailing blank and another letter case are other codes",
       {line("1", 1, "0", "S19 "), line("1", 1, "0", "s19")}, kTwoUnknown},
      {"a range failure after an unknown code wins", {line("1", 1, "0", "X"), line("2", kMax)}, kOutOfRange},
      {"a line tax out of range fails under either rounding", {line("1", kMax, "0", "S200")}, kOutOfRange},
      {"the group sum leaves the range", {line("1", kMax), line("1", 1)}, kOutOfRange},
      {"the gross leaves the range", {line("1", kMax - 100)}, kOutOfRange},
  };
  const std::vector<store::TaxCode> codes = {code("S19", "19"), code("S200", "200")};
  for (const auto& c : cases) {
    for (auto rounding : {store::TaxRounding::per_tax_code_total, store::TaxRounding::per_line}) {
      EXPECT_EQ(errors_of(calculate_invoice(c.lines, codes, rounding)), c.error) << c.what;
    }
  }
}

TEST(InvoiceCalculation, ACodeListedTwiceFormsOneGroup) {
  // A configuration stored before duplicates were refused: the lines go to the first entry.
  const std::vector<store::TaxCode> codes = {code("S19", "19", "first"), code("S7", "7"), code("S19", "16", "second")};
  const std::vector<store::DraftLine> lines = {line("1", 1000), line("1", 1000, "0", "S7")};
  auto preview = calculate_invoice(lines, codes, store::TaxRounding::per_tax_code_total);
  ASSERT_TRUE(preview) << preview.error().message();
  ASSERT_EQ(preview->tax_groups.size(), 2u);
  EXPECT_EQ(preview->tax_groups[0].label, "first");
  EXPECT_EQ(preview->lines[0].tax_rate_percent.to_string(), "19");
  EXPECT_EQ(preview->tax_groups[1].code, "S7");
  // 190 + 70 = 260. Had the second S19 entry supplied the rate, the tax would be 160 + 70 = 230.
  EXPECT_EQ(preview->totals, (store::DocumentTotals{2000, 260, 2260}));
}

TEST(InvoiceCalculation, NegationFlipsQuantitiesNetsAndTotals) {
  const std::vector<store::TaxCode> codes = {code("S19", "19")};
  auto preview = calculate_invoice(std::vector{line("2", 500, "0.0")}, codes, store::TaxRounding::per_line);
  ASSERT_TRUE(preview);
  auto negation = negate_calculation(*preview);
  ASSERT_TRUE(negation) << negation.error().message();
  const store::CalculatedLine& l = negation->lines[0];
  EXPECT_EQ(l.quantity.to_string(), "-2");
  // The price and the discount keep their sign. Flipping the price along with the quantity would
  // make the product positive again, whereas -2 x 500 agrees with the net of -1000.
  EXPECT_EQ(l.unit_price, 500);
  EXPECT_EQ(l.discount_percent.to_string(), "0.0");
  EXPECT_EQ(l.net, -1000);
  EXPECT_EQ(l.position, 1u);
  EXPECT_EQ(negation->tax_groups[0].net, -1000);
  EXPECT_EQ(negation->tax_groups[0].tax, -190);
  EXPECT_EQ(negation->totals, (store::DocumentTotals{-1000, -190, -1190}));

  // A zero must keep its scale and gain no minus sign, so "-0.00" would fail here.
  DraftPreview zero_quantity = *preview;
  zero_quantity.lines[0].quantity = dec("0.00");
  EXPECT_EQ(negate_calculation(zero_quantity)->lines[0].quantity.to_string(), "0.00");

  // The negative of the smallest amount is one more than kMax, so this single field has to fail
  // the whole negation.
  DraftPreview most_negative = *preview;
  most_negative.totals.tax = kMin;
  EXPECT_EQ(negate_calculation(most_negative).error().message(), kOutOfRange);
}

}  // namespace
}  // namespace korvanta::core::invoice
