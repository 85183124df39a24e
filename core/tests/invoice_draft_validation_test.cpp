/*
 * Feeds hand-built drafts to validate_draft and checks both sides of its answer: the field errors
 * with their order, and the data it returns when nothing is wrong. The error test is a table in
 * which an empty expected list means the draft must pass, so the limits are tested from both
 * sides. The second test reads the returned data, because blank text and number forms are
 * normalised there. Drafts start from one valid line and change just the fields under test.
 */
#include <gtest/gtest.h>

#include "core/invoice/draft_rules.hpp"
#include "core/tests/master_data_support.hpp"

namespace korvanta::core::invoice {
namespace {

using testing::field_errors_of;
using testing::repeated;
using testing::with;

// Takes value() without a check, so it is meant for literals known to parse.
Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }

// Must stay valid in every field: the cases change single fields and expect errors for those
// alone.
store::DraftLine good_line() {
  return {.description = "Dach", .quantity = dec("1"), .unit_price = 100, .discount_percent = dec("0"), .tax_code = "S19"};
}

store::InvoiceDraftData with_lines(std::vector<store::DraftLine> lines) {
  store::InvoiceDraftData data;
  data.customer_id = new_id();
  data.lines = std::move(lines);
  return data;
}

TEST(InvoiceDraftValidation, ErrorsInTheirOrderAndTheBoundsPass) {
  struct Case {
    const char* what;
    store::InvoiceDraftData data;
    FieldErrors errors;
  };
  // Builds on a fresh good_line() at each call, so changes do not leak from one line to the next.
  const auto line_with = [](auto change) { return with(good_line(), change); };
  const Case cases[] = {
      {"no lines", with_lines({}), {}},
      {"the bounds",
       with(with_lines({line_with([](auto& l) {
              // In UTF-8 this letter takes two bytes, so the text has 2000 characters but 4000
              // bytes; passing shows that the limit counts characters.
              l.description = repeated("ä", 2000);
              l.quantity = dec("0.0001");
              l.discount_percent = dec("100");
              l.unit_price = -5;
            }),
                        line_with([](auto& l) { l.quantity = dec("2.50000"); l.discount_percent = dec("-0"); })}),
            [](auto& d) {
              d.customer_notes = repeated("x", 5000);
              d.payment_terms_days = 365;
            }),
       {}},
      {"one line failing four checks, in order",
       with_lines({line_with([](auto& l) {
         l.description = " \t";
         l.quantity = dec("0.0");
         l.discount_percent = dec("101");
         l.tax_code = " ";
       })}),
       {{"lines.description", "required"},
        {"lines.quantity", "must_be_positive"},
        {"lines.discount_percent", "out_of_range"},
        {"lines.tax_code", "required"}}},
      {"a quantity both not positive and too precise",
       with_lines({line_with([](auto& l) { l.quantity = dec("-0.00001"); })}),
       {{"lines.quantity", "must_be_positive"}, {"lines.quantity", "too_many_decimals"}}},
      {"too precise only", with_lines({line_with([](auto& l) { l.quantity = dec("0.00005"); })}),
       {{"lines.quantity", "too_many_decimals"}}},
      {"beyond the bounds, lines first, then the count, the notes and the terms",
       with(with_lines({line_with([](auto& l) { l.description = repeated("x", 2001); }),
                        line_with([](auto& l) { l.discount_percent = dec("-0.5"); })}),
            [](auto& d) {
              // Growing to 501 keeps the two bad lines at the front and fills up with valid ones.
              // Index 500 is the last line, so its 100.01 gives the second discount error and
              // shows that lines past the permitted count are still checked.
              d.lines.resize(501, good_line());
              d.lines[500].discount_percent = dec("100.01");
              d.customer_notes = repeated("x", 5001);
              d.payment_terms_days = 366;
            }),
       {{"lines.description", "too_long"},
        {"lines.discount_percent", "out_of_range"},
        {"lines.discount_percent", "out_of_range"},
        {"lines", "too_many"},
        {"customer_notes", "too_long"},
        {"payment_terms_days", "out_of_range"}}},
      {"the most days a draft can carry", with(with_lines({}), [](auto& d) { d.payment_terms_days = 65535; }),
       {{"payment_terms_days", "out_of_range"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(field_errors_of(validate_draft(c.data)), c.errors) << c.what;
}

TEST(InvoiceDraftValidation, StoresWhatItNormalised) {
  store::InvoiceDraftData data = with_lines({with(good_line(), [](auto& l) {
    l.description = "  Dach\nund Haube ";
    l.quantity = dec("2.50000");
    l.discount_percent = dec("-0");
    l.unit = "  ";
    l.tax_code = " S19 ";
  })});
  // U+2003 is a space outside ASCII; notes made of it alone must come back as absent.
  data.customer_notes = "\u2003";
  auto valid = validate_draft(data);
  // Stops here on failure, since the lines below dereference the result.
  ASSERT_TRUE(valid) << valid.error().message();
  const store::DraftLine& l = valid->lines[0];
  EXPECT_EQ(l.description, "Dach\nund Haube");
  EXPECT_EQ(l.quantity.to_string(), "2.5");
  EXPECT_EQ(l.discount_percent.to_string(), "0");
  EXPECT_EQ(l.unit, std::nullopt);
  EXPECT_EQ(l.tax_code, "S19");
  EXPECT_EQ(valid->customer_notes, std::nullopt);
}

}  // namespace
}  // namespace korvanta::core::invoice
