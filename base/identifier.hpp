// The identity of every synchronisable row: a UUID (RFC 9562). The system writes one text form
// only, 36 lowercase hexadecimal digits in the groups 8-4-4-4-12; it reads the standard forms.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/expected.hpp"

namespace korvanta {

struct Identifier {
  std::array<std::uint8_t, 16> bytes{};

  friend auto operator<=>(const Identifier&, const Identifier&) = default;
  friend bool operator==(const Identifier&, const Identifier&) = default;
};

// A new UUID version 7. Within one process the identifiers are strictly increasing (as bytes and as
// text), also within one millisecond, from any thread, and after the clock steps back.
Identifier new_id();

// The 36-character text form.
std::string uuid_string(const Identifier& id);
std::array<char, 36> uuid_chars(const Identifier& id);

// Reads the hyphenated form, 32 digits without hyphens, the hyphenated form in braces, and the URN
// form "urn:uuid:…"; hexadecimal digits in either case. Any other text gives none.
std::optional<Identifier> parse_identifier(std::string_view text);
// The same, with the reason of a refusal ("invalid group count: expected 5, found 2").
Expected<Identifier, std::string> parse_identifier_reason(std::string_view text);

// The generator behind `new_id`, with its clock and random source given (tests step the clock).
// Monotonic by a 42-bit counter beside the millisecond (RFC 9562, section 6.2, method 1).
class IdGenerator {
 public:
  using Clock = std::function<std::int64_t()>;                   // milliseconds since the Unix epoch
  using Random = std::function<void(std::span<std::uint8_t>)>;  // fills with secure random bytes

  explicit IdGenerator(Clock clock, Random random = os_random);
  Identifier next();

  static void os_random(std::span<std::uint8_t> out);
  static std::int64_t system_millis();

 private:
  std::uint64_t reseed();

  Clock clock_;
  Random random_;
  std::mutex mutex_;  // guards the two below
  std::int64_t last_millis_ = -1;
  std::uint64_t counter_ = 0;
};

}  // namespace korvanta

template <>
struct std::hash<korvanta::Identifier> {
  std::size_t operator()(const korvanta::Identifier& id) const noexcept {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    for (int i = 0; i < 8; ++i) {
      a = (a << 8) | id.bytes[static_cast<std::size_t>(i)];
      b = (b << 8) | id.bytes[static_cast<std::size_t>(i + 8)];
    }
    return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ULL));
  }
};
