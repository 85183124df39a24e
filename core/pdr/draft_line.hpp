// One line of an invoice draft, as the estimate lines produce it. The invoice drafts own this type
// and its JSON form; it is declared here only because the estimate lines are its first producer.
#pragma once

#include <optional>
#include <string>

#include "base/decimal.hpp"
#include "base/money.hpp"

namespace korvanta::core {

struct DraftLine {
  std::string description{};
  Decimal quantity{};
  std::optional<std::string> unit{};
  Money unit_price = 0;
  Decimal discount_percent{};
  std::string tax_code{};
};

}  // namespace korvanta::core
