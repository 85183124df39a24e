// One line of an invoice draft: what is billed, how much of it, at which price and under which
// tax code. The estimate lines of a calculation produce these too.
#pragma once

#include <optional>
#include <string>

#include "base/decimal.hpp"
#include "base/money.hpp"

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
