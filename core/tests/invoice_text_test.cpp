/*
 * Checks the two pieces of text an invoice prints from numbers: amounts in German notation and
 * document numbers built from a series, a date and a counter. Both tests run a table of inputs
 * against exact strings, and the second also checks the key under which a series counts.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/invoice/document_number.hpp"
#include "core/invoice/money_text.hpp"

namespace korvanta::core::invoice {
namespace {

TEST(InvoiceMoneyText, GermanDigitsMinusSignAndEuro) {
  struct Case {
    Money amount;
    const char* text;
  };
  // Amounts are in cents: 123456 splits into 1234 and 56 and gives 1.234,56. The smallest value
  // matters because its positive counterpart does not fit the signed type.
  const Case cases[] = {
      {0, "0,00 €"},
      {5, "0,05 €"},
      {-1, "\u22120,01 €"},
      {-5, "\u22120,05 €"},
      {100, "1,00 €"},
      {99999, "999,99 €"},
      {100000, "1.000,00 €"},
      {123456, "1.234,56 €"},
      {-123456, "\u22121.234,56 €"},
      {100000000, "1.000.000,00 €"},
      {std::numeric_limits<Money>::max(), "92.233.720.368.547.758,07 €"},
      {std::numeric_limits<Money>::min(), "\u221292.233.720.368.547.758,08 €"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_money_de(c.amount), c.text) << c.amount;
  // The minus is U+2212 and the blank before the euro sign an ordinary space.
  EXPECT_EQ(format_money_de(-1), "\xE2\x88\x92" "0,01\x20\xE2\x82\xAC");
}

TEST(InvoiceDocumentNumber, KeyAndNumberOfASeries) {
  struct Case {
    store::NumberSeries series;
    Date issue_date;
    std::uint64_t counter;
    const char* key;
    const char* number;
  };
  const Date d2026{2026, 3, 5};
  // Width is a minimum, so 100000 keeps its six digits at width 5. A yearly reset puts the year
  // into key and number: "R-", 2026 and 7 at width 4 give R-2026-0007. Blanks are kept.
  const Case cases[] = {
      {{"invoice", "R-", 5, false}, d2026, 1, "invoice", "R-00001"},
      {{"invoice", "R-", 5, false}, d2026, 100000, "invoice", "R-100000"},
      {{"invoice", "R-", 4, true}, d2026, 7, "invoice:2026", "R-2026-0007"},
      {{"invoice", "", 1, false}, d2026, 12, "invoice", "12"},
      {{"c", "", 3, true}, {2027, 1, 2}, 1, "c:2027", "2027-001"},
      {{"c", "R1", 3, false}, d2026, 4, "c", "R1004"},
      {{"c", "R", 10, false}, d2026, 1, "c", "R0000000001"},
      {{"c", "R", 0, false}, d2026, 18446744073709551615u, "c", "R18446744073709551615"},
      {{" invoice ", "RE ", 2, true}, {999, 12, 31}, 3, " invoice :999", "RE 999-03"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(series_sequence_key(c.series, c.issue_date), c.key) << c.number;
    EXPECT_EQ(format_document_number(c.series, c.issue_date, c.counter), c.number);
  }
}

}  // namespace
}  // namespace korvanta::core::invoice
