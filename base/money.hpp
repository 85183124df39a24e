// Money amounts are whole cents in a signed 64-bit integer (the only currency is EUR). Every
// computation on them is checked: a result outside the range fails with the rule
// "amount_out_of_range" instead of wrapping.
#pragma once

#include <cstdint>

#include "base/decimal.hpp"
#include "base/error.hpp"

namespace korvanta {

using Money = std::int64_t;

inline constexpr std::string_view kAmountOutOfRange = "amount_out_of_range";

inline CoreError amount_out_of_range() { return CoreError::rule(kAmountOutOfRange); }

// a + b, checked.
inline Result<Money> add_amounts(Money a, Money b) {
  Money sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::unexpected(amount_out_of_range());
  return sum;
}

// An exact value rounded once to whole cents, halves away from zero.
inline Result<Money> round_to_amount(const ExactRatio& value) {
  auto cents = value.round_to_i64();
  if (!cents) return std::unexpected(amount_out_of_range());
  return *cents;
}

}  // namespace korvanta
