// Money amounts are whole cents in a signed 64-bit integer (the only currency is EUR). Every
// computation on them is checked: a result outside the range fails with the rule
// "amount_out_of_range" instead of wrapping.
#pragma once

#include <cstdint>
#include <span>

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

// a - b, checked.
inline Result<Money> subtract_amounts(Money a, Money b) {
  Money difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) return std::unexpected(amount_out_of_range());
  return difference;
}

// -a, checked: the most negative amount has no negation.
inline Result<Money> negate_amount(Money a) { return subtract_amounts(0, a); }

// The sum from left to right: every partial sum must fit, even where a later term would bring the
// total back into range.
inline Result<Money> sum_amounts(std::span<const Money> amounts) {
  Money sum = 0;
  for (Money amount : amounts) sum = TRY(add_amounts(sum, amount));
  return sum;
}

// An exact value rounded once to whole cents, halves away from zero.
inline Result<Money> round_to_amount(const ExactRatio& value) {
  auto cents = value.round_to_i64();
  if (!cents) return std::unexpected(amount_out_of_range());
  return *cents;
}

// amount × percent ÷ 100, exact, then rounded once.
inline Result<Money> percent_of_amount(Money amount, const Decimal& percent) {
  return round_to_amount((ExactRatio(amount) * percent).divided_by(100));
}

}  // namespace korvanta
