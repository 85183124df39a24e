// One line of an invoice draft: what is billed, how much of it, at which price and under which
// tax code. The estimate lines of a calculation produce these too.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "base/decimal.hpp"
#include "base/decimal_json.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "store/records/field_table.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::invoice {

struct DraftLine {
  std::string description{};
  Decimal quantity{};
  std::optional<std::string> unit{};
  Money unit_price = 0;
  Decimal discount_percent{};
  // Names a configured tax code byte for byte.
  std::string tax_code{};
  friend bool operator==(const DraftLine&, const DraftLine&) = default;
};

}  // namespace korvanta::core::invoice

// The six keys in declaration order, a missing unit as null; `Json(...)` of it is the value form.
// Decimals only as strings, the price only as a whole JSON integer; `unit` may be missing or null.
// The array of the six values reads as well.
namespace korvanta::store {
template <>
struct RecordFields<core::invoice::DraftLine> {
  using T = core::invoice::DraftLine;
  static constexpr std::string_view name = "DraftLine";
  static constexpr std::tuple fields{
      member_field<&T::description>("description"),
      member_field<&T::quantity>("quantity"),
      member_field<&T::unit>("unit"),
      member_field<&T::unit_price>("unit_price"),
      member_field<&T::discount_percent>("discount_percent"),
      member_field<&T::tax_code>("tax_code"),
  };
};
}  // namespace korvanta::store
