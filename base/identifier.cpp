/*
 * Makes, reads and writes 16-byte identifiers. Reading picks the accepted form by the text's
 * length and decodes digits at fixed places; only a refused text is scanned again, slowly, to word
 * the reason. Writing uses the same table of digit places. New identifiers come from one
 * process-wide generator, which under its mutex advances a millisecond and a counter, then lays
 * both out high byte first, so that byte order follows creation order.
 */
#include "base/identifier.hpp"

#include <fmt/format.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "base/utf8.hpp"

namespace korvanta {

namespace {

// The largest 42-bit value: next() spreads the counter over bytes 6 to 11 as 4, 8, 6, 8, 8 and 8
// bits.
constexpr std::uint64_t kCounterMax = (std::uint64_t{1} << 42) - 1;

// Where each byte's two digits stand in the hyphenated form, and where its hyphens stand.
constexpr std::array<std::uint8_t, 16> kHyphenatedStarts{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
constexpr std::array<std::uint8_t, 4> kHyphens{8, 13, 18, 23};

// Every stored row holds a few identifiers: a table, not three ranges, per digit.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int i = 0; i < 10; ++i) values[static_cast<std::size_t>('0' + i)] = static_cast<std::int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    values[static_cast<std::size_t>('a' + i)] = static_cast<std::int8_t>(10 + i);
    values[static_cast<std::size_t>('A' + i)] = static_cast<std::int8_t>(10 + i);
  }
  return values;
}();

// The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
int hex_value(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

bool is_hex(char c) { return hex_value(c) >= 0; }

// 32 hexadecimal digits (`s` holds exactly 32), or the hyphenated form with its hyphens at the four
// places (exactly 36). Each byte's two digits stand at a fixed place: one pass, no branch per digit.
std::optional<Identifier> parse_digits(std::string_view s, bool hyphenated) {
  static constexpr std::array<std::uint8_t, 16> kPlainStarts{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30};
  // Must come first: the digit loop never looks at the hyphen places.
  if (hyphenated && std::ranges::any_of(kHyphens, [&](std::uint8_t at) { return s[at] != '-'; })) return std::nullopt;
  const auto& starts = hyphenated ? kHyphenatedStarts : kPlainStarts;
  Identifier id;
  int invalid = 0;  // negative once any digit was none
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int high = hex_value(s[starts[i]]);
    const int low = hex_value(s[starts[i] + 1u]);
    // A non-digit gives -1, whose sign bit survives every later OR, while digits are 0 to 15 and
    // never set it. The byte stored from a bad pair doesn't matter, as the whole id is then
    // dropped.
    invalid |= high | low;
    id.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  if (invalid < 0) return std::nullopt;
  return id;
}

// Why a text is no UUID, in the words of the usual parser.
std::string refusal_reason(std::string_view input) {
  if (check_utf8(input)) return "non-UTF8 input";
  std::string_view body = input;
  std::size_t offset = 0;
  bool simple = true;
  // The size check stops a lone brace character from counting as both ends.
  if (input.size() >= 2 && input.front() == '{' && input.back() == '}') {
    body = input.substr(1, input.size() - 2);
    offset = 1;
    simple = false;
  } else if (input.starts_with("urn:uuid:")) {
    body = input.substr(9);
    offset = 9;
    simple = false;
  }
  std::size_t hyphens = 0;
  std::array<std::size_t, 4> bounds{};
  for (std::size_t i = 0; i < body.size();) {
    auto byte = static_cast<unsigned char>(body[i]);
    if (byte >= 0x80) {
      // The whole character is quoted, not its first byte. Places count bytes from 1 in the full
      // input, so the stripped prefix is added back through offset.
      const std::size_t len = decode_utf8_at(body, i).value_or(CodePoint{0, 1}).length;
      return fmt::format(
          "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `{}` at {}",
          body.substr(i, len), i + offset + 1);
    }
    if (byte == '-') {
      // Only four places are kept, but counting goes on so the group count below is the true one.
      if (hyphens < 4) bounds[hyphens] = i;
      ++hyphens;
    } else if (!is_hex(body[i])) {
      return fmt::format(
          "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `{}` at {}",
          body[i], i + offset + 1);
    }
    ++i;
  }
  if (hyphens == 0 && simple) {
    return fmt::format("invalid length: expected length 32 for simple format, found {}", input.size());
  }
  // Braces around 32 plain digits end here too, with 0 hyphens and "found 1".
  if (hyphens != 4) return fmt::format("invalid group count: expected 5, found {}", hyphens + 1);
  constexpr std::array<std::size_t, 5> starts{0, 9, 14, 19, 24};
  constexpr std::array<std::size_t, 5> lengths{8, 4, 4, 4, 12};
  for (std::size_t g = 0; g < 4; ++g) {
    // Earlier groups have passed, so the first misplaced hyphen gives the length of group g: a
    // first hyphen at 4 instead of 8 reports group 0, expected 8, found 4.
    if (bounds[g] != starts[g + 1] - 1) {
      std::size_t start = g == 0 ? 0 : bounds[g - 1] + 1;
      return fmt::format("invalid group length in group {}: expected {}, found {}", g, lengths[g], bounds[g] - start);
    }
  }
  return fmt::format("invalid group length in group 4: expected 12, found {}", body.size() - starts[4]);
}

}  // namespace

std::array<char, 36> uuid_chars(const Identifier& id) {
  static constexpr char digits[] = "0123456789abcdef";
  std::array<char, 36> text{};
  for (const auto at : kHyphens) text[at] = '-';
  for (std::size_t i = 0; i < 16; ++i) {
    text[kHyphenatedStarts[i]] = digits[id.bytes[i] >> 4];
    text[kHyphenatedStarts[i] + 1u] = digits[id.bytes[i] & 0xF];
  }
  return text;
}

std::string uuid_string(const Identifier& id) {
  const auto text = uuid_chars(id);
  return std::string(text.data(), text.size());
}

std::optional<Identifier> parse_identifier(std::string_view text) {
  // The length alone picks the form, and guarantees the exact 32 or 36 characters that
  // parse_digits indexes without checking: 38 is 36 plus two braces, 45 is 36 plus the nine of the
  // prefix.
  switch (text.size()) {
    case 32: return parse_digits(text, false);
    case 36: return parse_digits(text, true);
    case 38:
      if (text.front() != '{' || text.back() != '}') return std::nullopt;
      return parse_digits(text.substr(1, 36), true);
    case 45:
      if (!text.starts_with("urn:uuid:")) return std::nullopt;
      return parse_digits(text.substr(9), true);
    default: return std::nullopt;
  }
}

Expected<Identifier, std::string> parse_identifier_reason(std::string_view text) {
  // The reason is built only after a refusal, so good input costs one pass.
  if (auto id = parse_identifier(text)) return *id;
  return std::unexpected(refusal_reason(text));
}

// ---------------------------------------------------------------------------------------------

IdGenerator::IdGenerator(Clock clock, Random random) : clock_(std::move(clock)), random_(std::move(random)) {}

void IdGenerator::os_random(std::span<std::uint8_t> out) {
  // Without the operating system's generator no identifier can be made safely; the system
  // assumes it is always there.
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) std::abort();
}

std::int64_t IdGenerator::system_millis() {
  using namespace std::chrono;
  return floor<milliseconds>(system_clock::now()).time_since_epoch().count();
}

// 41 random bits: the counter starts with its top bit clear, leaving room to count.
std::uint64_t IdGenerator::reseed() {
  std::array<std::uint8_t, 8> bytes{};
  random_(bytes);
  std::uint64_t value = 0;
  for (auto b : bytes) value = (value << 8) | b;
  return value & ((std::uint64_t{1} << 41) - 1);
}

Identifier IdGenerator::next() {
  // Read outside the lock, so a thread may arrive with an older time than another has stored; that
  // is handled like a clock stepping back.
  std::int64_t now = clock_();
  // With last_millis_ starting at -1, a time of at least 0 makes the first call seed the counter.
  if (now < 0) now = 0;
  std::int64_t millis = 0;
  std::uint64_t counter = 0;
  {
    std::lock_guard lock(mutex_);
    if (now > last_millis_) {
      last_millis_ = now;
      counter_ = reseed();
    } else if (counter_ < kCounterMax) {
      // Same millisecond, or the clock stepped back: the previous millisecond stays.
      ++counter_;
    } else {
      // The counter is used up, so the next millisecond is borrowed ahead of the clock; later
      // calls count on there until the clock passes it. A fresh seed leaves room for at least 2^41
      // steps.
      ++last_millis_;
      counter_ = reseed();
    }
    millis = last_millis_;
    counter = counter_;
  }
  Identifier id;
  auto ms = static_cast<std::uint64_t>(millis);
  // High byte first, with shifts 40, 32, down to 0, so comparing bytes compares times.
  for (std::size_t i = 0; i < 6; ++i) id.bytes[i] = static_cast<std::uint8_t>(ms >> (40 - 8 * i));
  // The high four bits hold version 7, and the top two of byte 8 the variant. Being the same in
  // every identifier, they don't disturb the order.
  id.bytes[6] = static_cast<std::uint8_t>(0x70 | ((counter >> 38) & 0x0F));
  id.bytes[7] = static_cast<std::uint8_t>(counter >> 30);
  id.bytes[8] = static_cast<std::uint8_t>(0x80 | ((counter >> 24) & 0x3F));
  id.bytes[9] = static_cast<std::uint8_t>(counter >> 16);
  id.bytes[10] = static_cast<std::uint8_t>(counter >> 8);
  id.bytes[11] = static_cast<std::uint8_t>(counter);
  // The last four bytes are plain random; the counter before them has already settled the order.
  random_(std::span(id.bytes).subspan(12, 4));
  return id;
}

Identifier new_id() {
  // One shared instance, initialised once even when threads race; separate generators would not be
  // ordered against each other.
  static IdGenerator generator(IdGenerator::system_millis);
  return generator.next();
}

}  // namespace korvanta
