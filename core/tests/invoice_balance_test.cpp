/*
 * Checks how a document's gross and paid amounts become an outstanding amount and a state. Each
 * case is calculated, written as compact JSON and compared as one string, so numbers, state and
 * key order are checked together.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/json.hpp"
#include "core/invoice/balance.hpp"

namespace korvanta::core::invoice {
namespace {

// An error gives its message in place of the JSON, so refusals fit the same table.
std::string balance_of(Money gross, Money paid, bool cancelled) {
  auto balance = document_balance(gross, paid, cancelled);
  return balance ? to_compact_text(write_document_balance(*balance)) : balance.error().message();
}

TEST(InvoiceBalance, StateByTheFirstRuleThatHolds) {
  constexpr Money kMin = std::numeric_limits<Money>::min();
  struct Case {
    const char* what;
    Money gross;
    Money paid;
    bool cancelled;
    const char* balance;
  };
  // Outstanding is gross less paid: 10000 - 12000 gives -2000, overpaid. Cancellation is decided
  // first and sets it to 0, so the smallest amount less 1, which would overflow, is refused only
  // when not cancelled.
  const Case cases[] = {
      {"nothing paid", 10000, 0, false, R"({"gross":10000,"paid":0,"outstanding":10000,"state":"open"})"},
      {"part paid", 10000, 4000, false, R"({"gross":10000,"paid":4000,"outstanding":6000,"state":"partially_paid"})"},
      {"one cent open", 10000, 9999, false, R"({"gross":10000,"paid":9999,"outstanding":1,"state":"partially_paid"})"},
      {"paid exactly", 10000, 10000, false, R"({"gross":10000,"paid":10000,"outstanding":0,"state":"paid"})"},
      {"overpaid", 10000, 12000, false, R"({"gross":10000,"paid":12000,"outstanding":-2000,"state":"overpaid"})"},
      {"cancelled", 10000, 3000, true, R"({"gross":10000,"paid":3000,"outstanding":0,"state":"cancelled"})"},
      {"a cancellation in the list", -10000, -10000, false, R"({"gross":-10000,"paid":-10000,"outstanding":0,"state":"paid"})"},
      {"out of range", kMin, 1, false, "business rule violated: amount_out_of_range"},
      {"out of range but cancelled", kMin, 1, true,
       R"({"gross":-9223372036854775808,"paid":1,"outstanding":0,"state":"cancelled"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(balance_of(c.gross, c.paid, c.cancelled), c.balance) << c.what;
}

}  // namespace
}  // namespace korvanta::core::invoice
