// The one exact decimal number of the program: a sign, an unsigned mantissa of at most 96 bits
// and a scale of 0 to 28 digits after the point. A value keeps the scale it was given, so 2.50 is
// written back as 2.50; comparison is by value, so 2.50 equals 2.5.
//
// Money never lives in a Decimal: amounts are whole cents in std::int64_t. Where a decimal meets
// an amount, the product is formed exactly as an `ExactRatio` and rounded once.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvanta {

class Decimal {
 public:
  static constexpr std::uint32_t kMaxScale = 28;

  // Zero with scale 0.
  constexpr Decimal() = default;

  static Decimal from_i64(std::int64_t value);

  // Plain notation first (optional sign, digits, optional point and fraction; at least one digit),
  // then exponent notation with `e` or `E` (a plain mantissa and a signed whole exponent). Text
  // that needs more than 28 digits after the point or more than 96 bits is refused, never rounded.
  static std::optional<Decimal> parse(std::string_view text);

  // Plain notation with the value's own scale; a leading minus sign when the sign is negative.
  std::string to_string() const;

  std::uint32_t scale() const { return scale_; }
  bool is_zero() const { return lo_ == 0 && hi_ == 0; }
  // Strictly below zero; a negative zero is not negative.
  bool is_negative() const { return negative_ && !is_zero(); }
  // The sign as written, which a zero may carry.
  bool is_sign_negative() const { return negative_; }
  // The same digits and scale with the other sign; a zero stays unsigned.
  Decimal negated() const;

  // Trailing zeros of the fraction removed, and a zero loses its sign (2.500 -> 2.5, -0.0 -> 0).
  Decimal normalized() const;
  // Rounded to `places` digits after the point, halves away from zero; a value with fewer digits
  // is returned unchanged.
  Decimal rounded(std::uint32_t places) const;
  // Rounded to a whole number, halves away from zero; none outside the signed 64-bit range.
  std::optional<std::int64_t> round_to_i64() const;

  // Exact where the result fits (a sum takes the larger scale, a product the sum of the scales);
  // otherwise digits after the point are given up, rounding halves away from zero, as far as
  // needed. None when even the integer part does not fit, or for a division by zero. A quotient
  // that does not terminate is carried to as many digits as fit, at most 28.
  std::optional<Decimal> checked_add(const Decimal& other) const;
  std::optional<Decimal> checked_sub(const Decimal& other) const;
  std::optional<Decimal> checked_mul(const Decimal& other) const;
  std::optional<Decimal> checked_div(const Decimal& other) const;

  friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return compare(a, b) <=> 0; }

 private:
  friend class ExactRatio;
  struct Wide;  // the arithmetic on the mantissa, beside it in decimal.cpp

  static int compare(const Decimal& a, const Decimal& b);

  std::uint64_t lo_ = 0;
  std::uint32_t hi_ = 0;
  std::uint8_t scale_ = 0;
  bool negative_ = false;
};

// An exact rational number with a positive denominator: the intermediate of every computation
// that mixes decimals and amounts, so that the one rounding happens at the end.
//
// Its numerator and denominator are integers of any width. They live in place, inside the value,
// so that their type stays out of this header, which nearly every source includes; decimal.cpp
// checks that they fit.
class ExactRatio {
 public:
  ExactRatio(std::int64_t value);    // NOLINT: a whole number is a ratio
  ExactRatio(const Decimal& value);  // NOLINT: a decimal is a ratio
  ExactRatio(const ExactRatio& other);
  ExactRatio(ExactRatio&& other) noexcept;
  ExactRatio& operator=(const ExactRatio& other);
  ExactRatio& operator=(ExactRatio&& other) noexcept;
  ~ExactRatio();

  ExactRatio operator*(const ExactRatio& other) const;
  ExactRatio operator+(const ExactRatio& other) const;
  ExactRatio operator-(const ExactRatio& other) const;
  // `divisor` must be positive.
  ExactRatio divided_by(std::int64_t divisor) const;

  // Rounded to a whole number, halves away from zero; none outside the signed 64-bit range.
  std::optional<std::int64_t> round_to_i64() const;
  // Rounded to `places` digits after the point, halves away from zero; none when the result
  // does not fit a Decimal.
  std::optional<Decimal> round_to_decimal(std::uint32_t places) const;

 private:
  struct Parts;
  explicit ExactRatio(Parts&& parts);
  Parts& parts();
  const Parts& parts() const;

  alignas(16) std::byte storage_[64];
};

}  // namespace korvanta
