/*
 * Implements exact decimals and ratios on integers of any width. Decimal operations lift the
 * stored 96-bit mantissa into a wide integer, compute without loss, and come back through
 * from_parts or fit, which enforce the limits on mantissa and scale. Parsing and comparing stay in
 * 64 bits while the numbers allow it. ExactRatio carries a numerator over a positive denominator
 * through a whole computation and rounds only when a result is taken out. All rounding goes
 * through divide_rounded, so halves are treated alike everywhere.
 */
#include "base/decimal.hpp"

#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <optional>
#include <utility>

namespace korvanta {

namespace {

using WideInt = boost::multiprecision::cpp_int;

// The largest value of 96 bits, 79228162514264337593543950335, which has 29 digits.
const WideInt& max_mantissa() {
  static const WideInt value = (WideInt(1) << 96) - 1;
  return value;
}

WideInt pow10(std::uint32_t exponent) {
  // Scales stay within 0..56 (a product of two scales), so a table suffices for the hot paths.
  static const auto table = [] {
    std::array<WideInt, 57> powers;
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
  }();
  if (exponent < table.size()) return table[exponent];
  // Parsed exponents can ask for more than the table holds, up to 1000.
  return boost::multiprecision::pow(WideInt(10), exponent);
}

// numerator / denominator rounded to a whole number, halves away from zero; denominator > 0.
WideInt divide_rounded(const WideInt& numerator, const WideInt& denominator) {
  WideInt quotient = numerator / denominator;  // truncates toward zero
  WideInt remainder = numerator % denominator;  // carries the numerator's sign
  // The step takes the numerator's sign because the quotient may be 0 and have none: -1/2 gives
  // quotient 0, remainder -1, and becomes -1. Likewise -5/2 goes from -2 to -3.
  if (remainder != 0 && 2 * abs(remainder) >= denominator) quotient += numerator.sign();
  return quotient;
}

// The mantissa is kept in 64 bits while it fits, as nearly every stored or sent decimal's does
// ("19.00", "-2.5"), and in the wide integer only past that.
struct PlainParts {
  std::uint64_t small = 0;       // unsigned, while `wide` is empty
  std::optional<WideInt> wide;  // unsigned
  std::uint32_t scale = 0;
  bool negative = false;

  WideInt mantissa() const { return wide ? *wide : WideInt(small); }
};

// Optional sign, digits, optional point and fraction; at least one digit in all.
std::optional<PlainParts> parse_plain(std::string_view text) {
  PlainParts parts;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    parts.negative = text[i] == '-';
    ++i;
  }
  std::size_t digits = 0;
  std::size_t significant = 0;
  bool in_fraction = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && !in_fraction) {
      in_fraction = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++digits;
    // Trailing zeros count toward the scale too, because a value keeps the digits it was written
    // with.
    if (in_fraction && ++parts.scale > Decimal::kMaxScale) return std::nullopt;
    // Leading zeros do not count as significant, so "0.001" uses one of the 29 digits but three of
    // the scale.
    if (significant > 0 || c != '0') {
      // 96 bits hold 29 digits; stop early instead of growing a long text into a huge number.
      if (++significant > 29) return std::nullopt;
      const auto digit = static_cast<std::uint64_t>(c - '0');
      // Tests before multiplying whether small * 10 + digit would pass 64 bits. At
      // 1844674407370955161 a next digit 5 still fits exactly, while 6 moves the value to the wide
      // integer.
      if (!parts.wide && parts.small > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
        parts.wide = WideInt(parts.small);
      }
      if (parts.wide) {
        *parts.wide = *parts.wide * 10 + digit;
      } else {
        parts.small = parts.small * 10 + digit;
      }
    }
  }
  // A text with no digits, such as "." or "-", is refused. The mantissa is compared as well, since
  // not every number of 29 digits fits 96 bits.
  if (digits == 0 || (parts.wide && *parts.wide > max_mantissa())) return std::nullopt;
  return parts;
}

std::optional<std::int64_t> to_i64(const WideInt& value) {
  if (value < std::numeric_limits<std::int64_t>::min() || value > std::numeric_limits<std::int64_t>::max()) {
    return std::nullopt;
  }
  return value.convert_to<std::int64_t>();
}

}  // namespace

struct Decimal::Wide {
  // The signed mantissa: the value times 10^scale.
  static WideInt mantissa(const Decimal& value);
  // A signed mantissa and a scale; none when the mantissa exceeds 96 bits or the scale 28.
  // A negative zero cannot be built this way; only text can carry one.
  static std::optional<Decimal> from_parts(const WideInt& mantissa, std::uint32_t scale);
  // The largest scale, at most `preferred`, at which numerator / denominator rounds to a mantissa
  // that fits; none when not even scale 0 fits.
  static std::optional<Decimal> fit(const WideInt& numerator, const WideInt& denominator, std::uint32_t preferred);
};

// Any 64-bit value fits the mantissa at scale 0, so the result is present for every input.
Decimal Decimal::from_i64(std::int64_t value) { return *Wide::from_parts(WideInt(value), 0); }

std::optional<Decimal> Decimal::Wide::from_parts(const WideInt& mantissa, std::uint32_t scale) {
  if (scale > Decimal::kMaxScale) return std::nullopt;
  WideInt magnitude = abs(mantissa);
  if (magnitude > max_mantissa()) return std::nullopt;
  Decimal d;
  // The low 64 bits go to lo_ and the rest to hi_; the limit checked above leaves at most 32 bits
  // for it.
  d.lo_ = static_cast<std::uint64_t>(magnitude & std::numeric_limits<std::uint64_t>::max());
  d.hi_ = static_cast<std::uint32_t>(magnitude >> 64);
  d.scale_ = static_cast<std::uint8_t>(scale);
  d.negative_ = mantissa < 0;
  return d;
}

std::optional<Decimal> Decimal::Wide::fit(const WideInt& numerator, const WideInt& denominator,
                                          std::uint32_t preferred) {
  // Starting one above and decrementing in the test lets the unsigned counter reach scale 0
  // without wrapping.
  for (std::uint32_t s = std::min(preferred, Decimal::kMaxScale) + 1; s-- > 0;) {
    // Each try rounds the exact quotient afresh. Rounding an already rounded result again could
    // push a value just below a half upward.
    WideInt mantissa = divide_rounded(numerator * pow10(s), denominator);
    // Checked after rounding, which can itself carry the mantissa past the limit.
    if (abs(mantissa) <= max_mantissa()) return from_parts(mantissa, s);
  }
  return std::nullopt;
}

WideInt Decimal::Wide::mantissa(const Decimal& value) {
  WideInt m = (WideInt(value.hi_) << 64) | WideInt(value.lo_);
  return value.negative_ ? WideInt(-m) : m;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
  std::optional<PlainParts> parts = parse_plain(text);
  if (!parts) {
    // Text with an exponent fails the plain reading at its letter, so the part before the letter
    // is read again on its own.
    std::size_t e = text.find_first_of("eE");
    if (e == std::string_view::npos) return std::nullopt;
    parts = parse_plain(text.substr(0, e));
    if (!parts) return std::nullopt;
    std::string_view exponent_text = text.substr(e + 1);
    bool exponent_negative = false;
    if (!exponent_text.empty() && (exponent_text[0] == '+' || exponent_text[0] == '-')) {
      exponent_negative = exponent_text[0] == '-';
      exponent_text.remove_prefix(1);
    }
    if (exponent_text.empty()) return std::nullopt;
    std::int64_t exponent = 0;
    for (char c : exponent_text) {
      if (c < '0' || c > '9') return std::nullopt;
      exponent = exponent * 10 + (c - '0');
      // Far beyond anything a Decimal holds; refuse before the arithmetic grows.
      if (exponent > 1000) return std::nullopt;
    }
    // Combines the exponent with the digits after the point. "1.5e3" has mantissa 15 and scale 1,
    // so shift 2 gives 1500 at scale 0; "1.5e-3" has shift -4 and stays 15 at scale 4, which is
    // 0.0015.
    std::int64_t shift = (exponent_negative ? -exponent : exponent) - static_cast<std::int64_t>(parts->scale);
    if (shift >= 0) {
      parts->wide = parts->mantissa() * pow10(static_cast<std::uint32_t>(shift));
      parts->scale = 0;
      if (*parts->wide > max_mantissa()) return std::nullopt;
    } else {
      if (-shift > static_cast<std::int64_t>(kMaxScale)) return std::nullopt;
      parts->scale = static_cast<std::uint32_t>(-shift);
    }
  }
  Decimal d;
  if (parts->wide) {
    // Mantissa and scale were both checked on the way here, so from_parts returns a value.
    d = *Wide::from_parts(*parts->wide, parts->scale);
  } else {
    d.lo_ = parts->small;
    d.scale_ = static_cast<std::uint8_t>(parts->scale);
  }
  // Set last, because the parts carry an unsigned mantissa and from_parts leaves the sign clear.
  d.negative_ = parts->negative;  // a zero keeps the sign it was written with
  return d;
}

std::string Decimal::to_string() const {
  std::string digits = WideInt(abs(Wide::mantissa(*this))).str();
  if (scale_ > 0) {
    // Pads so that one digit stays before the point: mantissa 5 at scale 3 becomes "0005", then
    // "0.005".
    if (digits.size() <= scale_) digits.insert(0, scale_ + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale_, 1, '.');
  }
  // Uses the stored sign, since the mantissa of a negative zero has lost it; "-0.0" is thus
  // written back as read.
  if (negative_) digits.insert(0, 1, '-');
  return digits;
}

Decimal Decimal::normalized() const {
  if (is_zero()) return Decimal();
  WideInt m = Wide::mantissa(*this);
  std::uint32_t s = scale_;
  // Stops at scale 0, so the zeros of a whole number such as 500 stay.
  while (s > 0 && m % 10 == 0) {
    m /= 10;
    --s;
  }
  return *Wide::from_parts(m, s);
}

Decimal Decimal::negated() const { return *Wide::from_parts(-Wide::mantissa(*this), scale_); }

Decimal Decimal::rounded(std::uint32_t places) const {
  if (places >= scale_) return *this;
  // Dividing by at least 10 cannot exceed the mantissa limit, so a value is present. 2.345 at two
  // places is 2345 / 10, rounded to 235 at scale 2.
  return *Wide::from_parts(divide_rounded(Wide::mantissa(*this), pow10(scale_ - places)), places);
}

std::optional<std::int64_t> Decimal::round_to_i64() const { return ExactRatio(*this).round_to_i64(); }

std::optional<Decimal> Decimal::checked_add(const Decimal& other) const {
  std::uint32_t s = std::max(scale_, other.scale_);
  // Brings both mantissas to the larger scale: 1.5 + 0.25 is 150 + 25, or 175 at scale 2. The sum
  // may need more than 96 bits, which fit settles.
  WideInt sum = Wide::mantissa(*this) * pow10(s - scale_) + Wide::mantissa(other) * pow10(s - other.scale_);
  return Wide::fit(sum, pow10(s), s);
}

std::optional<Decimal> Decimal::checked_sub(const Decimal& other) const {
  Decimal negated = other;
  // Flipping the flag on a zero does no harm, since checked_add works on mantissas, where zero has
  // no sign.
  negated.negative_ = !other.negative_;
  return checked_add(negated);
}

std::optional<Decimal> Decimal::checked_mul(const Decimal& other) const {
  // May reach 56, the end of the power table; fit starts at 28 at most.
  std::uint32_t s = scale_ + other.scale_;
  return Wide::fit(Wide::mantissa(*this) * Wide::mantissa(other), pow10(s), s);
}

std::optional<Decimal> Decimal::checked_div(const Decimal& other) const {
  if (other.is_zero()) return std::nullopt;
  // a / b = (ma * 10^sb) / (mb * 10^sa), carried with a positive denominator.
  WideInt numerator = Wide::mantissa(*this) * pow10(other.scale_);
  WideInt denominator = Wide::mantissa(other) * pow10(scale_);
  // divide_rounded compares the remainder with the denominator and needs it positive.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // Finds the smallest scale at which the quotient is exact: 1 / 8 stops at 3 with 0.125, while 1
  // / 3 never divides evenly and runs to 28. The operands' own scales are not kept, so 2.50 / 0.5
  // is 5.
  std::uint32_t s = 0;
  while (s < kMaxScale && (numerator * pow10(s)) % denominator != 0) ++s;
  return Wide::fit(numerator, denominator, s);
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
  std::uint32_t s = std::max(a.scale_, b.scale_);
  // Two mantissas of 64 bits whose common scale still fits 64 bits: compared without the wide
  // integer, by sign first (a zero has none), then by magnitude.
  if (a.hi_ == 0 && b.hi_ == 0) {
    std::uint64_t left = a.lo_;
    std::uint64_t right = b.lo_;
    bool fits = true;
    // Scales up one digit at a time. An overflow leaves a useless value in the local, so the wide
    // path below starts again from the fields.
    for (std::uint32_t k = a.scale_; k < s && fits; ++k) fits = !__builtin_mul_overflow(left, 10u, &left);
    for (std::uint32_t k = b.scale_; k < s && fits; ++k) fits = !__builtin_mul_overflow(right, 10u, &right);
    if (fits) {
      const int left_sign = left == 0 ? 0 : a.negative_ ? -1 : 1;
      const int right_sign = right == 0 ? 0 : b.negative_ ? -1 : 1;
      if (left_sign != right_sign) return left_sign < right_sign ? -1 : 1;
      const int magnitude = left < right ? -1 : left > right ? 1 : 0;
      // Below zero the larger magnitude is the smaller number, so the order is reversed.
      return left_sign < 0 ? -magnitude : magnitude;
    }
  }
  WideInt left = Wide::mantissa(a) * pow10(s - a.scale_);
  WideInt right = Wide::mantissa(b) * pow10(s - b.scale_);
  return left < right ? -1 : left > right ? 1 : 0;
}

// The denominator is kept above zero by every constructor and operation, and the fraction is not
// reduced to lowest terms.
struct ExactRatio::Parts {
  WideInt numerator;
  WideInt denominator;
};
// The Parts were built by placement new inside a byte array, so std::launder is needed to reach
// them through its address.
ExactRatio::Parts& ExactRatio::parts() { return *std::launder(reinterpret_cast<Parts*>(storage_)); }
const ExactRatio::Parts& ExactRatio::parts() const {
  return *std::launder(reinterpret_cast<const Parts*>(storage_));
}

ExactRatio::ExactRatio(Parts&& parts) {
  // Checked here because Parts is incomplete in the header that fixes the size of storage_.
  static_assert(sizeof(Parts) <= sizeof(storage_) && alignof(Parts) <= alignof(ExactRatio),
                "the numerator and denominator no longer fit in place: grow ExactRatio::storage_");
  new (storage_) Parts(std::move(parts));
}
ExactRatio::ExactRatio(std::int64_t value) : ExactRatio(Parts{WideInt(value), WideInt(1)}) {}
ExactRatio::ExactRatio(const Decimal& value)
    : ExactRatio(Parts{Decimal::Wide::mantissa(value), pow10(value.scale())}) {}
ExactRatio::ExactRatio(const ExactRatio& other) { new (storage_) Parts(other.parts()); }
// The source keeps a live Parts after the move, which its own destructor still ends.
ExactRatio::ExactRatio(ExactRatio&& other) noexcept { new (storage_) Parts(std::move(other.parts())); }
ExactRatio& ExactRatio::operator=(const ExactRatio& other) {
  parts() = other.parts();
  return *this;
}
ExactRatio& ExactRatio::operator=(ExactRatio&& other) noexcept {
  parts() = std::move(other.parts());
  return *this;
}
// The storage is plain bytes to the compiler, so without this call memory held by large integers
// would leak.
ExactRatio::~ExactRatio() { parts().~Parts(); }

ExactRatio ExactRatio::operator*(const ExactRatio& other) const {
  const Parts& a = parts();
  const Parts& b = other.parts();
  return ExactRatio(Parts{a.numerator * b.numerator, a.denominator * b.denominator});
}

ExactRatio ExactRatio::operator+(const ExactRatio& other) const {
  const Parts& a = parts();
  const Parts& b = other.parts();
  // Equal denominators are kept as they are, so adding up many whole amounts does not make the
  // numbers grow.
  if (a.denominator == b.denominator) return ExactRatio(Parts{a.numerator + b.numerator, a.denominator});
  return ExactRatio(Parts{a.numerator * b.denominator + b.numerator * a.denominator, a.denominator * b.denominator});
}

ExactRatio ExactRatio::operator-(const ExactRatio& other) const {
  return *this + ExactRatio(Parts{-other.parts().numerator, other.parts().denominator});
}

ExactRatio ExactRatio::divided_by(std::int64_t divisor) const {
  // A divisor of zero or below would break the positive denominator that rounding and the other
  // operations rely on.
  return ExactRatio(Parts{parts().numerator, parts().denominator * divisor});
}

std::optional<std::int64_t> ExactRatio::round_to_i64() const {
  return to_i64(divide_rounded(parts().numerator, parts().denominator));
}

std::optional<Decimal> ExactRatio::round_to_decimal(std::uint32_t places) const {
  // Refused before the power of ten is computed, although from_parts would refuse the scale as
  // well.
  if (places > Decimal::kMaxScale) return std::nullopt;
  return Decimal::Wide::from_parts(divide_rounded(parts().numerator * pow10(places), parts().denominator), places);
}

}  // namespace korvanta
