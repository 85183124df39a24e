// The strict reader over a text, and the compact path that reads the program's own texts.
//
// The reader's messages and their places are part of what the front end and the stored operation
// results see: which character is looked at, which is consumed, and at what point an error takes
// its place decide the " at line L column C" of every message. Changing the order of a peek and an
// eat changes those texts.
#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

#include "base/json.hpp"
#include "base/json_parts.hpp"
#include "base/utf8.hpp"

namespace korvanta {

namespace {

// Which end-of-text message appears depends on what was open: a value not yet begun or a literal
// or number cut short, a string, a list between elements, or an object between members or before a
// colon.
constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kExpectedValue = "expected value";
constexpr std::string_view kExpectedIdent = "expected ident";
constexpr std::string_view kExpectedColon = "expected `:`";
constexpr std::string_view kExpectedListCommaOrEnd = "expected `,` or `]`";
constexpr std::string_view kExpectedObjectCommaOrEnd = "expected `,` or `}`";
constexpr std::string_view kInvalidEscape = "invalid escape";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kNumberOutOfRange = "number out of range";
constexpr std::string_view kInvalidCodePoint = "invalid unicode code point";
constexpr std::string_view kControlCharacter = "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view kKeyMustBeString = "key must be a string";
constexpr std::string_view kLoneSurrogate = "lone leading surrogate in hex escape";
constexpr std::string_view kUnexpectedEndOfHex = "unexpected end of hex escape";
constexpr std::string_view kTrailingComma = "trailing comma";
constexpr std::string_view kTrailingCharacters = "trailing characters";
constexpr std::string_view kRecursionLimit = "recursion limit exceeded";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The place of the first byte from `i` on that ends a string's run (a quotation mark, a backslash or
// a control character), or `size`; `beyond_ascii` is set when a byte before it is beyond ASCII.
// Eight bytes are looked at at once: in each, the bytes that end the run are marked by their high
// bit (the classic bit tricks), and the lowest mark is always exact.
std::size_t string_run_end(const char* data, std::size_t i, std::size_t size, bool& beyond_ascii) {
  constexpr std::uint64_t low_bits = 0x0101010101010101ULL;
  constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
  // Marks the bytes less than limit. For limit 0x20, 0x1F wraps to 0xFF and is marked, 0x20
  // becomes 0 and is not; ~word leaves out bytes from 0x80 up. A subtraction borrows from the next
  // byte only at a byte that is itself marked, so a wrong mark can stand only above a right one.
  // The limit must stay at or below 0x80.
  const auto below = [](std::uint64_t word, std::uint64_t limit) { return (word - low_bits * limit) & ~word & high_bits; };
  std::uint64_t high = 0;
  // The first byte in memory is the lowest byte of the word only on little-endian machines, which
  // the search for the lowest mark needs; elsewhere the byte loop below does all the work.
  if constexpr (std::endian::native == std::endian::little) {
    while (size - i >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, data + i, sizeof word);
      const std::uint64_t marks = below(word ^ (low_bits * '"'), 1) | below(word ^ (low_bits * '\\'), 1) | below(word, 0x20);
      if (marks != 0) {
        // A mark is the top bit of its byte: a quotation mark as the fourth byte sets bit 31, and
        // 31 / 8 gives a run of 3.
        const auto run = static_cast<unsigned>(std::countr_zero(marks)) / 8;
        // Only bytes before the end of the run count towards beyond_ascii. A run of 3 shifts by 40
        // and keeps the low 24 bits; a run of 0 would shift by 64, which is undefined, so it is
        // left out.
        if (run != 0) high |= word & (~std::uint64_t{0} >> (64 - 8 * run));
        beyond_ascii = beyond_ascii || (high & high_bits) != 0;
        return i + run;
      }
      high |= word;
      i += 8;
    }
  }
  for (; i < size; ++i) {
    // Unsigned, because a byte from 0x80 up would be negative as a signed char and pass for a
    // control character.
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '"' || c == '\\' || c < 0x20) break;
    high |= c;
  }
  // The flag is added to and not reset, so that a caller scanning one string in several runs
  // learns about all of them.
  beyond_ascii = beyond_ascii || (high & high_bits) != 0;
  return i;
}

}  // namespace

Result<Json> parse_json(std::string_view text) {
  auto value = from_json_text<Json>(text);
  if (!value) return std::unexpected(serialization_error(value.error()));
  return std::move(*value);
}

// ---------------------------------------------------------------------------------------------
// JsonCompact

bool JsonCompact::text(std::string_view& out) {
  // Takes only strings that can be a view of the text: an escape, a control character, a missing
  // closing mark or bad UTF-8 gives false. The opening mark may be taken by then, so a caller that
  // falls back must start from a place of its own; out is set only on success.
  if (!take('"')) return false;
  bool beyond_ascii = false;
  const auto size = static_cast<std::size_t>(end_ - at_);
  const std::size_t stop = string_run_end(at_, 0, size, beyond_ascii);
  if (stop == size || at_[stop] != '"') return false;
  const std::string_view text(at_, stop);
  if (beyond_ascii && check_utf8(text)) return false;
  out = text;
  at_ += stop + 1;
  return true;
}

// Reads an integer without a sign. A leading zero is taken alone, so 01 stops at the 1 and is
// refused by the last line, as are 1.5 and 1e3.
bool JsonCompact::digits(std::uint64_t& magnitude) {
  if (at_ == end_ || !is_digit(*at_)) return false;
  magnitude = 0;
  if (*at_ == '0') {
    ++at_;
  } else {
    do {
      const auto digit = static_cast<std::uint64_t>(*at_ - '0');
      // Tests before multiplying, since unsigned overflow would wrap silently. With
      // 1844674407370955161 read so far, a 5 fits exactly (the largest 64-bit value) and a 6 is
      // refused.
      if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
      magnitude = magnitude * 10 + digit;
      ++at_;
    } while (at_ != end_ && is_digit(*at_));
  }
  return at_ == end_ || (*at_ != '.' && *at_ != 'e' && *at_ != 'E' && !is_digit(*at_));
}

// ---------------------------------------------------------------------------------------------
// JsonReader: scanning

JsonReader::JsonReader(std::string_view text) : src_(text) {}

std::optional<char> JsonReader::peek() const {
  if (index_ >= src_.size()) return std::nullopt;
  return src_[index_];
}

std::optional<char> JsonReader::skip_whitespace_run() {
  while (index_ < src_.size()) {
    char c = src_[index_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return c;
    ++index_;
  }
  return std::nullopt;
}

JsonError JsonReader::error_at(std::size_t index, std::string message) const {
  JsonError error{std::move(message)};
  if (from_value_) return error;
  // Counting goes on from the last place found, which keeps repeated errors cheap on a long text;
  // an earlier index starts again from the top. These fields change even through a const reader.
  if (index < placed_index_) {
    placed_index_ = 0;
    placed_line_ = 1;
    placed_line_start_ = 0;
  }
  const std::size_t stop = std::min(index, src_.size());
  // A line feed just before index counts as passed, so an error on the line feed itself, as after
  // "1.", gets the next line and column 0.
  for (std::size_t i = placed_index_; i < stop;) {
    const void* found = std::memchr(src_.data() + i, '\n', stop - i);
    if (!found) break;
    i = static_cast<std::size_t>(static_cast<const char*>(found) - src_.data()) + 1;
    ++placed_line_;
    placed_line_start_ = i;
  }
  placed_index_ = std::max(placed_index_, stop);
  error.line = placed_line_;
  error.column = index - placed_line_start_;
  return error;
}

// Counts the character looked at as if it were eaten, so the column is that character's own, from
// 1; at the end of the text it stays on the last byte.
JsonError JsonReader::peek_error(std::string message) const {
  return error_at(std::min(src_.size(), index_ + 1), std::move(message));
}

// The first place given wins, so an outer container can call this again without moving an error
// that came from deeper inside.
JsonError JsonReader::place(JsonError error) const {
  if (from_value_ || error.line != 0) return error;
  return error_at(index_, std::move(error.message));
}

JsonResult<void> JsonReader::enter() {
  // Called before the bracket is eaten, so the refusal points at it. Starting from n, n - 1
  // containers can be open at once.
  if (--remaining_depth_ == 0) {
    // Given back because callers return at once on a refusal and do not reach leave().
    ++remaining_depth_;
    return std::unexpected(peek_error(std::string(kRecursionLimit)));
  }
  return {};
}

JsonResult<void> JsonReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (index_ >= src_.size()) return std::unexpected(error(std::string(kEofValue)));
    // The letter is eaten before it is compared, so nul1 is refused with four characters consumed.
    // What follows a complete word is not looked at; the next read decides on it.
    char c = src_[index_++];
    if (c != expected) return std::unexpected(error(std::string(kExpectedIdent)));
  }
  return {};
}

JsonResult<Json> JsonReader::parse_literal(char first) {
  eat();
  if (first == 'n') {
    if (auto ok = parse_ident("ull"); !ok) return std::unexpected(ok.error());
    return Json(nullptr);
  }
  if (auto ok = parse_ident(first == 't' ? "rue" : "alse"); !ok) return std::unexpected(ok.error());
  return Json(first == 't');
}

// At a '-' or a digit.
JsonResult<JsonReader::Number> JsonReader::parse_number() {
  std::size_t start = index_;
  bool positive = true;
  if (peek() == '-') {
    eat();
    positive = false;
  }
  if (index_ >= src_.size()) return std::unexpected(error(std::string(kEofValue)));
  char first = src_[index_++];
  std::uint64_t significand = 0;
  bool overflow = false;
  if (first == '0') {
    // A zero must stand alone before the point or exponent: 01 is refused at the 1, which is
    // looked at and not eaten.
    if (auto c = peek(); c && is_digit(*c)) return std::unexpected(peek_error(std::string(kInvalidNumber)));
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    while (auto c = peek()) {
      if (!is_digit(*c)) break;
      auto digit = static_cast<std::uint64_t>(*c - '0');
      // Once the digits no longer fit 64 bits the sum is frozen but the digits are still eaten;
      // the number is then a float, so 18446744073709551616 is read as a double.
      if (!overflow && significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
      if (!overflow) significand = significand * 10 + digit;
      eat();
    }
  } else {
    return std::unexpected(error(std::string(kInvalidNumber)));
  }
  bool is_float = overflow;
  if (peek() == '.') {
    eat();
    std::size_t digits = 0;
    while (auto c = peek()) {
      if (!is_digit(*c)) break;
      eat();
      ++digits;
    }
    if (digits == 0) {
      if (peek()) return std::unexpected(peek_error(std::string(kInvalidNumber)));
      return std::unexpected(peek_error(std::string(kEofValue)));
    }
    is_float = true;
  }
  if (auto c = peek(); c == 'e' || c == 'E') {
    eat();
    if (auto sign = peek(); sign == '+' || sign == '-') eat();
    // At least one digit must follow the e and its optional sign; 1e and 1e+ at the end of the
    // text are refused as cut short.
    if (index_ >= src_.size()) return std::unexpected(error(std::string(kEofValue)));
    if (!is_digit(src_[index_++])) return std::unexpected(error(std::string(kInvalidNumber)));
    while (auto d = peek()) {
      if (!is_digit(*d)) break;
      eat();
    }
    is_float = true;
  }
  Number number{};
  if (!is_float) {
    if (positive) {
      number.kind = Number::Unsigned;
      number.u = significand;
      return number;
    }
    // "-0" and integers below the signed range are floating point numbers.
    constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    // The limit is 2^63, one more than the largest signed value. -9223372036854775808 is named
    // directly, since 2^63 cannot be negated as a signed number; one further down falls through to
    // the float path, and so does -0.
    if (significand != 0 && significand <= limit) {
      number.kind = Number::Signed;
      number.i = significand == limit ? std::numeric_limits<std::int64_t>::min()
                                      : -static_cast<std::int64_t>(significand);
      return number;
    }
  }
  number.kind = Number::Float;
  std::string_view text = src_.substr(start, index_ - start);
  auto result = std::from_chars(text.data(), text.data() + text.size(), number.f);
  if (result.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is refused rather than made infinite.
    bool tiny = false;
    // from_chars reports too large and too small with one code, so the sign of the exponent tells
    // them apart: 1e-400 becomes 0, 1e400 is refused.
    auto e = text.find_first_of("eE");
    if (e != std::string_view::npos) tiny = text.substr(e + 1).starts_with('-');
    if (!tiny) return std::unexpected(error(std::string(kNumberOutOfRange)));
    number.f = positive ? 0.0 : -0.0;
  } else if (std::isinf(number.f)) {
    return std::unexpected(error(std::string(kNumberOutOfRange)));
  }
  return number;
}

JsonResult<std::uint16_t> JsonReader::parse_hex4() {
  if (src_.size() - index_ < 4) {
    index_ = src_.size();
    return std::unexpected(error(std::string(kEofString)));
  }
  std::uint16_t value = 0;
  bool valid = true;
  // All four are read before a bad one is reported, so the place is behind the fourth whichever
  // was wrong. A bad digit puts filler bits in value, which is then thrown away.
  for (std::size_t k = 0; k < 4; ++k) {
    char c = src_[index_ + k];
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) valid = false;
    value = static_cast<std::uint16_t>((value << 4) | (digit & 0xF));
  }
  index_ += 4;
  if (!valid) return std::unexpected(error(std::string(kInvalidEscape)));
  return value;
}

JsonResult<void> JsonReader::parse_escape(std::string& out) {
  if (index_ >= src_.size()) return std::unexpected(error(std::string(kEofString)));
  char c = src_[index_++];
  switch (c) {
    case '"': out.push_back('"'); return {};
    case '\\': out.push_back('\\'); return {};
    case '/': out.push_back('/'); return {};
    case 'b': out.push_back('\b'); return {};
    case 'f': out.push_back('\f'); return {};
    case 'n': out.push_back('\n'); return {};
    case 'r': out.push_back('\r'); return {};
    case 't': out.push_back('\t'); return {};
    case 'u': break;
    default: return std::unexpected(error(std::string(kInvalidEscape)));
  }
  auto lead = parse_hex4();
  if (!lead) return std::unexpected(lead.error());
  if (*lead >= 0xDC00 && *lead <= 0xDFFF) return std::unexpected(error(std::string(kLoneSurrogate)));
  if (*lead < 0xD800 || *lead > 0xDBFF) {
    json_parts::append_utf8(out, *lead);
    return {};
  }
  for (char expected : {'\\', 'u'}) {
    if (index_ >= src_.size()) return std::unexpected(error(std::string(kEofString)));
    if (src_[index_++] != expected) return std::unexpected(error(std::string(kUnexpectedEndOfHex)));
  }
  auto trail = parse_hex4();
  if (!trail) return std::unexpected(trail.error());
  if (*trail < 0xDC00 || *trail > 0xDFFF) return std::unexpected(error(std::string(kLoneSurrogate)));
  json_parts::append_utf8(out, ((static_cast<char32_t>(*lead - 0xD800) << 10) | static_cast<char32_t>(*trail - 0xDC00)) + 0x10000);
  return {};
}

// After the opening quotation mark. Most strings hold neither an escape nor a byte beyond ASCII:
// those are a view of the source, found by one scan, and only a string with a byte beyond ASCII
// is checked as UTF-8 (an escape always writes valid UTF-8, and its first byte is never one that
// could complete a sequence cut before it).
JsonResult<std::string_view> JsonReader::parse_string_view() {
  // start is the first byte not yet copied. The view returned points into the source or, after an
  // escape, into scratch_, and the next string with an escape overwrites the latter.
  std::size_t start = index_;
  bool beyond_ascii = false;
  bool escaped = false;  // the text so far is in scratch_
  const char* const data = src_.data();
  const std::size_t size = src_.size();
  while (true) {
    index_ = string_run_end(data, index_, size, beyond_ascii);
    if (index_ == size) return std::unexpected(error(std::string(kEofString)));
    const char c = data[index_];
    if (c == '"') {
      std::string_view text = src_.substr(start, index_ - start);
      if (escaped) {
        scratch_.append(text);
        text = scratch_;
      }
      ++index_;
      // The closing mark is eaten first, so the refusal takes its place behind the whole string
      // and not at the faulty byte.
      if (beyond_ascii && check_utf8(text)) return std::unexpected(error(std::string(kInvalidCodePoint)));
      return text;
    }
    if (c == '\\') {
      if (!escaped) {
        scratch_.clear();
        escaped = true;
      }
      scratch_.append(src_.substr(start, index_ - start));
      ++index_;
      if (auto ok = parse_escape(scratch_); !ok) return std::unexpected(ok.error());
      start = index_;
      continue;
    }
    ++index_;
    return std::unexpected(error(std::string(kControlCharacter)));
  }
}

JsonResult<std::string> JsonReader::parse_string_body() {
  auto text = parse_string_view();
  if (!text) return std::unexpected(std::move(text).error());
  return std::string(*text);
}

// Names what was found in place of the expected type. A scalar must be read to be named, so its
// own syntax error comes first and the place is behind it. Call it only for a value that will not
// be used: it does not go back to the value's start.
JsonError JsonReader::peek_invalid_type(std::string_view expected) {
  auto c = skip_whitespace();
  if (!c) return peek_error(std::string(kEofValue));
  JsonError err;
  switch (*c) {
    case 'n':
    case 't':
    case 'f': {
      auto literal = parse_literal(*c);
      if (!literal) return literal.error();
      err = json_error::invalid_type(literal->is_null() ? json_found::null() : json_found::boolean(literal->get<bool>()),
                                     expected);
      break;
    }
    case '"': {
      eat();
      auto text = parse_string_body();
      if (!text) return text.error();
      err = json_error::invalid_type(json_found::string(*text), expected);
      break;
    }
    // Containers are named from the bracket alone, and nothing is eaten: for one at the very start
    // of the text the place is column 0.
    case '[': err = json_error::invalid_type(json_found::sequence(), expected); break;
    case '{': err = json_error::invalid_type(json_found::map(), expected); break;
    default:
      if (*c == '-' || is_digit(*c)) {
        auto number = parse_number();
        if (!number) return number.error();
        std::string found = number->kind == Number::Unsigned ? json_found::integer(number->u)
                            : number->kind == Number::Signed ? json_found::integer(number->i)
                                                             : json_found::floating(number->f);
        err = json_error::invalid_type(found, expected);
        break;
      }
      return peek_error(std::string(kExpectedValue));
  }
  return place(std::move(err));
}

// ---------------------------------------------------------------------------------------------
// JsonReader: arrays and objects

JsonResult<std::optional<char>> JsonReader::next_member(bool& first, char close, std::string_view eof_container,
                                                        std::string_view expected_comma_or_close) {
  // Moves to the start of the next member and returns its first character uneaten; no character
  // means that the container's close was found, also uneaten, for end_seq or end_map to take.
  // first must be true at the opening bracket and is cleared here.
  auto c = skip_whitespace();
  if (!c) return std::unexpected(peek_error(std::string(eof_container)));
  if (*c == close) return std::optional<char>();
  if (*c == ',' && !first) {
    eat();
    c = skip_whitespace();
  } else if (first) {
    first = false;
  } else {
    return std::unexpected(peek_error(std::string(expected_comma_or_close)));
  }
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  if (*c == close) return std::unexpected(peek_error(std::string(kTrailingComma)));
  return c;
}

JsonResult<bool> JsonReader::next_element(bool& first) {
  auto c = next_member(first, ']', kEofList, kExpectedListCommaOrEnd);
  if (!c) return std::unexpected(c.error());
  return c->has_value();
}

JsonResult<void> JsonReader::end_seq() {
  // After a complete visit the bracket is next. A comma is found when a record in array form has
  // more elements than fields: [1,2] for one field is refused at the 2, column 4.
  auto c = skip_whitespace();
  if (c == ']') {
    eat();
    return {};
  }
  if (c == ',') {
    eat();
    if (skip_whitespace() == ']') return std::unexpected(peek_error(std::string(kTrailingComma)));
    return std::unexpected(peek_error(std::string(kTrailingCharacters)));
  }
  if (c) return std::unexpected(peek_error(std::string(kTrailingCharacters)));
  return std::unexpected(peek_error(std::string(kEofList)));
}

JsonResult<std::optional<std::string_view>> JsonReader::next_key(bool& first) {
  auto c = next_member(first, '}', kEofObject, kExpectedObjectCommaOrEnd);
  if (!c) return std::unexpected(c.error());
  if (!*c) return std::optional<std::string_view>();
  if (**c != '"') return std::unexpected(peek_error(std::string(kKeyMustBeString)));
  eat();
  auto key = parse_string_view();
  if (!key) return std::unexpected(key.error());
  return std::optional<std::string_view>(*key);
}

JsonResult<void> JsonReader::parse_colon() {
  auto c = skip_whitespace();
  if (c == ':') {
    eat();
    return {};
  }
  if (c) return std::unexpected(peek_error(std::string(kExpectedColon)));
  return std::unexpected(peek_error(std::string(kEofObject)));
}

JsonResult<void> JsonReader::end_map() {
  // A visit that succeeds stops before the closing brace. The other cases thus follow a refusal,
  // and combine reports that one.
  auto c = skip_whitespace();
  if (c == '}') {
    eat();
    return {};
  }
  if (c == ',') return std::unexpected(peek_error(std::string(kTrailingComma)));
  if (c) return std::unexpected(peek_error(std::string(kTrailingCharacters)));
  return std::unexpected(peek_error(std::string(kEofObject)));
}

namespace {
// The outcome of a container: the visit's error first, then the closing one; both take the place
// where reading stopped if they have none.
JsonResult<void> combine(const JsonReader& in, JsonResult<void> visit, JsonResult<void> end) {
  // place() runs after the closing read, so an error without a place lands where that read
  // stopped: a missing field in {"a":1} is reported at column 7, behind the brace.
  if (!visit) return std::unexpected(in.place(std::move(visit).error()));
  if (!end) return std::unexpected(in.place(std::move(end).error()));
  return {};
}
}  // namespace

JsonResult<Json> JsonReader::parse_any() {
  auto c = skip_whitespace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  switch (*c) {
    case 'n':
    case 't':
    case 'f':
      return parse_literal(*c);
    case '"': {
      eat();
      auto text = parse_string_body();
      if (!text) return std::unexpected(text.error());
      return Json(std::move(*text));
    }
    case '[': {
      Json array = Json::array();
      auto done = read_seq("", [&array](JsonReader& in) -> JsonResult<void> {
        auto element = in.parse_any();
        if (!element) return std::unexpected(element.error());
        array.push_back(std::move(*element));
        return {};
      });
      if (!done) return std::unexpected(done.error());
      return array;
    }
    case '{': {
      Json object = Json::object();
      auto done = read_map("", [&object](std::string_view key, JsonReader& in) -> JsonResult<void> {
        auto value = in.parse_any();
        if (!value) return std::unexpected(value.error());
        // read_map refuses a repeated key before it calls this, so emplace does not meet one that
        // exists.
        object.emplace(std::string(key), std::move(*value));
        return {};
      });
      if (!done) return std::unexpected(done.error());
      return object;
    }
    default:
      break;
  }
  if (*c == '-' || is_digit(*c)) {
    auto number = parse_number();
    if (!number) return std::unexpected(number.error());
    switch (number->kind) {
      case Number::Unsigned: return Json(number->u);
      case Number::Signed: return Json(number->i);
      case Number::Float: return Json(number->f);
    }
  }
  return std::unexpected(peek_error(std::string(kExpectedValue)));
}

// ---------------------------------------------------------------------------------------------
// JsonReader: typed reads

JsonResult<bool> JsonReader::read_bool() {
  if (from_value_) {
    if (node().is_boolean()) return node().get<bool>();
    return std::unexpected(value_invalid_type("a boolean"));
  }
  auto c = skip_whitespace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  if (*c == 't' || *c == 'f') {
    auto literal = parse_literal(*c);
    if (!literal) return std::unexpected(literal.error());
    return literal->get<bool>();
  }
  return std::unexpected(peek_invalid_type("a boolean"));
}

// The expected text is used only in the refusal. The kind says which member of Number holds the
// result, so callers must look at it first.
JsonResult<JsonReader::Number> JsonReader::read_number(std::string_view expected) {
  if (from_value_) return value_number(expected);
  auto c = skip_whitespace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  if (*c == '-' || is_digit(*c)) return parse_number();
  return std::unexpected(peek_invalid_type(expected));
}

JsonResult<double> JsonReader::read_f64() {
  auto number = read_number("f64");
  if (!number) return std::unexpected(number.error());
  switch (number->kind) {
    case Number::Unsigned: return static_cast<double>(number->u);
    case Number::Signed: return static_cast<double>(number->i);
    case Number::Float: break;
  }
  return number->f;
}

JsonResult<std::string> JsonReader::read_string(std::string_view expected) {
  auto text = read_string_view(expected);
  if (!text) return std::unexpected(std::move(text).error());
  return std::string(*text);
}

JsonResult<std::string_view> JsonReader::read_string_view(std::string_view expected) {
  if (from_value_) return value_string(expected);
  auto c = skip_whitespace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  if (*c == '"') {
    eat();
    return parse_string_view();
  }
  return std::unexpected(peek_invalid_type(expected));
}

JsonResult<bool> JsonReader::read_null() {
  if (from_value_) return json_parts::null_in_text(node());
  // False leaves the value untouched for the caller to read, and also covers the end of the text;
  // a word that starts with n but is not null is an error.
  if (skip_whitespace() != 'n') return false;
  eat();
  if (auto ok = parse_ident("ull"); !ok) return std::unexpected(ok.error());
  return true;
}

JsonResult<void> JsonReader::read_unit() {
  if (from_value_) {
    if (json_parts::null_in_text(node())) return {};
    return std::unexpected(value_invalid_type("unit"));
  }
  auto c = skip_whitespace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  if (*c == 'n') {
    eat();
    return parse_ident("ull");
  }
  return std::unexpected(peek_invalid_type("unit"));
}

JsonResult<Json> JsonReader::read_value() {
  if (from_value_) return value_copy(node());
  return parse_any();
}

// Reads as parse_any does, step for step (so every refusal and its place are the same), and keeps
// nothing: the members a reader skips cost no value built and dropped.
JsonResult<void> JsonReader::skip_value() {
  if (from_value_) {
    // The copy is made only for its refusals, so that a skipped member is checked as a kept one
    // is.
    auto value = value_copy(node());
    if (!value) return std::unexpected(std::move(value).error());
    return {};
  }
  auto c = skip_whitespace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  switch (*c) {
    case 'n':
    case 't':
    case 'f': {
      auto literal = parse_literal(*c);
      if (!literal) return std::unexpected(literal.error());
      return {};
    }
    case '"': {
      eat();
      auto text = parse_string_view();
      if (!text) return std::unexpected(text.error());
      return {};
    }
    case '[':
      // Going through read_seq and read_map keeps the depth limit and the check for repeated keys
      // in force for skipped members.
      return read_seq("", [](JsonReader& in) { return in.skip_value(); });
    case '{':
      return read_map("", [](std::string_view, JsonReader& in) { return in.skip_value(); });
    default:
      break;
  }
  if (*c == '-' || is_digit(*c)) {
    auto number = parse_number();
    if (!number) return std::unexpected(number.error());
    return {};
  }
  return std::unexpected(peek_error(std::string(kExpectedValue)));
}

JsonResult<void> JsonReader::read_seq(std::string_view expected,
                                      JsonCallback<JsonResult<void>(JsonReader&)> element) {
  if (from_value_) return value_seq(expected, element);
  auto c = skip_whitespace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  if (*c != '[') return std::unexpected(peek_invalid_type(expected));
  if (auto ok = enter(); !ok) return ok;
  eat();
  bool first = true;
  // The visit runs in a lambda so that each way out of the loop comes back here, and leave() and
  // end_seq() follow.
  auto visit = [&]() -> JsonResult<void> {
    while (true) {
      auto more = next_element(first);
      if (!more) return std::unexpected(more.error());
      if (!*more) return {};
      if (auto ok = element(*this); !ok) return ok;
    }
  }();
  leave();
  // Read even after a refusal: eating a bracket that comes next moves the place that combine gives
  // an error without one.
  auto end = end_seq();
  return combine(*this, std::move(visit), std::move(end));
}

JsonResult<void> JsonReader::read_map(std::string_view expected,
                                      JsonCallback<JsonResult<void>(std::string_view, JsonReader&)> entry) {
  if (from_value_) return value_map(expected, entry);
  auto c = skip_whitespace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  if (*c != '{') return std::unexpected(peek_invalid_type(expected));
  if (auto ok = enter(); !ok) return ok;
  eat();
  bool first = true;
  // Owns the keys, since the view from next_key may lie in scratch_ and the entry's own reads
  // overwrite that. Set nodes stay put, so the name passed to entry holds during nested reads.
  std::set<std::string, std::less<>> seen;
  auto visit = [&]() -> JsonResult<void> {
    while (true) {
      auto key = next_key(first);
      if (!key) return std::unexpected(key.error());
      if (!*key) return {};
      auto [it, fresh] = seen.emplace(**key);
      if (!fresh) return std::unexpected(json_error::duplicate_field(*it));
      if (auto ok = parse_colon(); !ok) return ok;
      if (auto ok = entry(*it, *this); !ok) return ok;
    }
  }();
  leave();
  auto end = end_map();
  return combine(*this, std::move(visit), std::move(end));
}

JsonResult<void> JsonReader::visit_record_seq(const JsonRecord& shape, std::span<const JsonField> fields) {
  bool first = true;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Once the list has ended, each further call finds the uneaten bracket again, so the loop can
    // go on through the fields that are left.
    auto more = next_element(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) {
      // Only defaulted fields may lack an element; the map form is laxer and refuses only required
      // ones.
      if (fields[i].presence == JsonPresence::defaulted) continue;
      // With two required fields, [1] stops at index 1: "invalid length 1, expected struct S with
      // 2 elements".
      return std::unexpected(json_error::invalid_length(
          i, fmt::format("struct {} with {} element{}", shape.name, fields.size(), fields.size() == 1 ? "" : "s")));
    }
    if (auto ok = fields[i].read(*this); !ok) return ok;
  }
  return {};
}

JsonResult<void> JsonReader::visit_record_map(const JsonRecord& shape, std::span<const JsonField> fields) {
  // Records rarely have more than a few dozen members: their flags need no allocation then.
  std::array<bool, 64> few{};
  std::unique_ptr<bool[]> many;
  if (fields.size() > few.size()) many = std::make_unique<bool[]>(fields.size());
  bool* const seen = many ? many.get() : few.data();
  JsonEntries rest;
  bool first = true;
  // Members nearly always come in the declared order: the field after the last one found is
  // looked at first.
  std::size_t next = 0;
  while (true) {
    auto key = next_key(first);
    if (!key) return std::unexpected(key.error());
    if (!*key) break;
    std::size_t index = next;
    // A name out of order costs a search from the start, over all fields, so that a repeated one
    // is found as well.
    if (index >= fields.size() || fields[index].name != **key) {
      index = 0;
      while (index < fields.size() && fields[index].name != **key) ++index;
    }
    if (index < fields.size()) {
      next = index + 1;
      // Tested before the value is read, so a repeated member does not overwrite the first.
      if (seen[index]) return std::unexpected(json_error::duplicate_field(fields[index].name));
      if (auto ok = parse_colon(); !ok) return ok;
      if (auto ok = fields[index].read(*this); !ok) return ok;
      seen[index] = true;
    } else if (shape.deny_unknown) {
      std::vector<std::string_view> names;
      for (const auto& field : fields) names.push_back(field.name);
      return std::unexpected(json_error::unknown_field(**key, names));
    } else if (shape.rest) {
      std::string name(**key);  // the key's view lasts only until the next string is read
      if (auto ok = parse_colon(); !ok) return ok;
      auto value = parse_any();
      if (!value) return std::unexpected(value.error());
      rest.emplace_back(std::move(name), std::move(*value));
    } else {
      if (auto ok = parse_colon(); !ok) return ok;
      if (auto ok = skip_value(); !ok) return ok;
    }
  }
  // Fields are gone through in declared order, so of several missing ones the first declared is
  // named.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!seen[i] && fields[i].presence == JsonPresence::required) {
      return std::unexpected(json_error::missing_field(fields[i].name));
    }
  }
  // Runs last, after the check for missing fields, and its error gets a place from combine like
  // the others.
  if (shape.rest) return shape.rest(rest);
  return {};
}

JsonResult<void> JsonReader::read_record(const JsonRecord& shape, std::span<const JsonField> fields) {
  if (from_value_) return value_record(shape, fields);
  auto c = skip_whitespace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  // Elements carry no names, so a record that collects unknown members cannot take the array form;
  // the bracket is then refused as a wrong type.
  if (*c == '[' && shape.array_form && !shape.rest) {
    if (auto ok = enter(); !ok) return ok;
    eat();
    auto visit = visit_record_seq(shape, fields);
    leave();
    // The closing bracket is read even after a refusal: the refusal takes its place after it.
    auto end = end_seq();
    return combine(*this, std::move(visit), std::move(end));
  }
  if (*c == '{') {
    if (auto ok = enter(); !ok) return ok;
    eat();
    auto visit = visit_record_map(shape, fields);
    leave();
    auto end = end_map();
    return combine(*this, std::move(visit), std::move(end));
  }
  return std::unexpected(peek_invalid_type(fmt::format("struct {}", shape.name)));
}

// Names match byte for byte and the index follows the order of names. The error has no place yet;
// the callers add it.
JsonResult<std::size_t> JsonReader::variant_index(std::string_view name, std::span<const std::string_view> names) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::unexpected(json_error::unknown_variant(name, names));
}

// A variant without data is written either as its name or as an object with that name and null:
// "a" and {"a":null} give the same index.
JsonResult<std::size_t> JsonReader::read_unit_variant(std::span<const std::string_view> names) {
  if (from_value_) return value_unit_variant(names);
  auto c = skip_whitespace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  if (*c == '"') {
    auto name = read_string("variant identifier");
    if (!name) return std::unexpected(name.error());
    auto index = variant_index(*name, names);
    if (!index) return std::unexpected(place(index.error()));
    return index;
  }
  if (*c != '{') return std::unexpected(peek_error(std::string(kExpectedValue)));
  if (auto ok = enter(); !ok) return std::unexpected(ok.error());
  eat();
  auto index = [&]() -> JsonResult<std::size_t> {
    auto name = read_string("variant identifier");
    if (!name) return std::unexpected(name.error());
    auto found = variant_index(*name, names);
    // Placed here and not by combine, because this path returns on a refusal without reading the
    // closing brace.
    if (!found) return std::unexpected(place(found.error()));
    if (auto ok = parse_colon(); !ok) return std::unexpected(ok.error());
    if (auto ok = read_unit(); !ok) return std::unexpected(ok.error());
    return found;
  }();
  leave();
  if (!index) return index;
  auto end = skip_whitespace();
  // Exactly one member is allowed: a comma here is refused as well.
  if (end == '}') {
    eat();
    return index;
  }
  if (end) return std::unexpected(error(std::string(kExpectedValue)));
  return std::unexpected(error(std::string(kEofObject)));
}

// The three functions from here on write to their argument only on success, so a refusal leaves
// the caller's value as it was.
JsonReader::Step JsonReader::boolean(bool& out) {
  auto value = read_bool();
  if (!value) return std::unexpected(std::move(value).error());
  out = *value;
  return {};
}

JsonReader::Step JsonReader::string(std::string& out) {
  auto text = read_string_view("a string");
  if (!text) return std::unexpected(std::move(text).error());
  out.assign(*text);
  return {};
}

JsonReader::Step JsonReader::null(bool& is_null) {
  auto value = read_null();
  if (!value) return std::unexpected(std::move(value).error());
  is_null = *value;
  return {};
}

JsonResult<void> JsonReader::finish() {
  if (skip_whitespace()) return std::unexpected(peek_error(std::string(kTrailingCharacters)));
  return {};
}

}  // namespace korvanta
