// The reader's refusals as their messages read: what was found, and what was expected. The texts are
// what the front end and the stored operation results see, and base/tests/json_test.cpp pins them.
#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/json_parts.hpp"
#include "base/utf8.hpp"

namespace korvanta {

namespace {

// The next code point of repaired (valid) UTF-8 text.
char32_t decode_next(std::string_view s, std::size_t& i) {
  // Where no code point decodes, one byte counts as U+FFFD. The length of 1 matters: string()
  // advances only by it, and a length of 0 would keep its loop on the same byte.
  const auto cp = decode_utf8_at(s, i).value_or(CodePoint{0xFFFD, 1});
  i += cp.length;
  return cp.value;
}

// Characters a debug text shows as an escape: controls, format characters and combining marks
// (which would attach to the quotation mark).
bool debug_escaped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
         c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// The wording follows the count: one name stands alone, two are joined by "or", three or more
// become "one of" and a comma-separated list. An empty list would leave nothing behind "one of",
// so unknown_field and unknown_variant deal with it before calling.
std::string one_of(std::span<const std::string_view> names) {
  std::string out;
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}


}  // namespace

std::string JsonError::text() const {
  if (line == 0) return message;
  return fmt::format("{} at line {} column {}", message, line, column);
}

namespace json_found {
std::string null() { return "null"; }
std::string boolean(bool value) { return fmt::format("boolean `{}`", value); }
std::string integer(std::uint64_t value) { return fmt::format("integer `{}`", value); }
std::string integer(std::int64_t value) { return fmt::format("integer `{}`", value); }
std::string floating(double value) {
  // NaN and the infinities get fixed words, so only finite numbers reach json_number_text.
  if (std::isnan(value)) return "floating point `NaN`";
  if (std::isinf(value)) return value > 0 ? "floating point `inf`" : "floating point `-inf`";
  return fmt::format("floating point `{}`", json_number_text(value));
}
std::string string(std::string_view value) {
  std::string text = quoted_input(value);
  std::string out = "string \"";
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = decode_next(text, i);
    // The short escapes are chosen before debug_escaped is asked, which would also claim tab, line
    // feed, carriage return and zero and write them as hex.
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case 0: out += "\\0"; break;
      default:
        if (debug_escaped(c)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        } else {
          json_parts::append_utf8(out, c);
        }
    }
  }
  out.push_back('"');
  return out;
}
std::string sequence() { return "sequence"; }
std::string map() { return "map"; }
std::string of(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean: return boolean(value.get<bool>());
    case Json::value_t::number_unsigned: return integer(value.get<std::uint64_t>());
    case Json::value_t::number_integer: {
      auto v = value.get<std::int64_t>();
      // A non-negative number goes to the unsigned overload however it is stored, as parse_number
      // also reports it; only negative ones are taken as signed.
      return v < 0 ? integer(v) : integer(static_cast<std::uint64_t>(v));
    }
    case Json::value_t::number_float: return floating(value.get<double>());
    case Json::value_t::string: return string(value.get_ref<const std::string&>());
    case Json::value_t::array:
    case Json::value_t::binary: return sequence();
    case Json::value_t::object: return map();
    // Null and discarded values end here.
    default: return null();
  }
}
}  // namespace json_found

namespace json_error {
// The other builders end here with a message and no place; JsonReader::place fills in line and
// column later, from where reading stands at that moment.
JsonError custom(std::string message) { return JsonError{std::move(message)}; }
JsonError invalid_type(std::string_view found, std::string_view expected) {
  return custom(fmt::format("invalid type: {}, expected {}", found, expected));
}
JsonError invalid_value(std::string_view found, std::string_view expected) {
  return custom(fmt::format("invalid value: {}, expected {}", found, expected));
}
// visit_record_seq passes a field index as the length and a phrase such as "struct S with 2
// elements" as what was expected.
JsonError invalid_length(std::size_t length, std::string_view expected) {
  return custom(fmt::format("invalid length {}, expected {}", length, expected));
}
JsonError missing_field(std::string_view name) { return custom(fmt::format("missing field `{}`", name)); }
JsonError duplicate_field(std::string_view name) { return custom(fmt::format("duplicate field `{}`", name)); }
JsonError unknown_field(std::string_view name, std::span<const std::string_view> expected) {
  if (expected.empty()) return custom(fmt::format("unknown field `{}`, there are no fields", quoted_input(name)));
  return custom(fmt::format("unknown field `{}`, expected {}", quoted_input(name), one_of(expected)));
}
JsonError unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
  if (expected.empty()) return custom(fmt::format("unknown variant `{}`, there are no variants", quoted_input(name)));
  return custom(fmt::format("unknown variant `{}`, expected {}", quoted_input(name), one_of(expected)));
}
}  // namespace json_error

}  // namespace korvanta
