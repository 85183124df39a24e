// Compact and laid-out text of values in memory, and the string and number forms every writer of
// the program shares.
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/json_valid_string.hpp"
#include "base/utf8.hpp"

namespace korvanta {

namespace {

// `indent` blanks deeper than its container, and an empty container stays "{}" or "[]".
template <class BasicJson>
void write_value(std::string& out, const BasicJson& value, int indent = 0, int depth = 0) {
  using nlohmann::detail::value_t;
  auto new_line = [&](int level) {
    if (indent == 0) return;
    out.push_back('\n');
    out.append(static_cast<std::size_t>(indent * level), ' ');
  };
  switch (value.type()) {
    case value_t::null:
    case value_t::discarded:
      out += "null";
      return;
    case value_t::boolean:
      out += value.template get<bool>() ? "true" : "false";
      return;
    case value_t::number_integer:
      out += std::to_string(value.template get<std::int64_t>());
      return;
    case value_t::number_unsigned:
      out += std::to_string(value.template get<std::uint64_t>());
      return;
    case value_t::number_float:
      out += json_number_text(value.template get<double>());
      return;
    case value_t::string:
      append_json_string(out, value.template get_ref<const typename BasicJson::string_t&>());
      return;
    case value_t::binary: {
      // Never produced by the reader; written as the array of its bytes so the text stays JSON.
      out.push_back('[');
      bool first = true;
      for (auto byte : value.get_binary()) {
        if (!first) out.push_back(',');
        first = false;
        out += std::to_string(static_cast<unsigned>(byte));
      }
      out.push_back(']');
      return;
    }
    case value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) out.push_back(',');
        first = false;
        new_line(depth + 1);
        write_value(out, element, indent, depth + 1);
      }
      if (!first) new_line(depth);
      out.push_back(']');
      return;
    }
    case value_t::object: {
      out.push_back('{');
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        new_line(depth + 1);
        append_json_string(out, it.key());
        out += indent == 0 ? ":" : ": ";
        write_value(out, it.value(), indent, depth + 1);
      }
      if (!first) new_line(depth);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

// The shortest digits that read back as the same double, laid out in plain decimal notation for
// magnitudes from 1e-5 to 1e16 and in exponent notation beyond.
std::string json_number_text(double value) {
  if (!std::isfinite(value)) return "null";
  std::string out;
  if (std::signbit(value)) {
    out.push_back('-');
    value = -value;
  }
  if (value == 0) return out + "0.0";
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
  auto e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  auto length = static_cast<int>(digits.size());
  int k = exponent - (length - 1);  // value = digits * 10^k
  int kk = length + k;              // position of the decimal point
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out.push_back('.');
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else if (length == 1) {
    out += digits;
    out += fmt::format("e{}", kk - 1);
  } else {
    out.push_back(digits[0]);
    out.push_back('.');
    out += digits.substr(1);
    out += fmt::format("e{}", kk - 1);
  }
  return out;
}

namespace {

// Which bytes may stand in a literal as they are: those of a text known to be valid UTF-8 need no
// escape unless they are a control character, a quotation mark or a backslash; a text not checked
// yet is plain only while it is ASCII (the rest is checked, and perhaps repaired, first).
enum class PlainBytes : bool { ascii, valid_utf8 };

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether any byte of the word is below `limit` (at most 0x80), or equals `byte`.
constexpr bool has_byte_below(std::uint64_t word, std::uint8_t limit) {
  return ((word - kEveryByte * limit) & ~word & kHighBits) != 0;
}
constexpr bool has_byte(std::uint64_t word, char byte) {
  return has_byte_below(word ^ (kEveryByte * static_cast<std::uint8_t>(byte)), 1);
}

// The length of the run of plain bytes at `from`. Nearly every text is plain throughout, and its
// words of eight bytes are looked at whole; the bytes one by one only in the word that ends the run.
std::size_t plain_run(std::string_view text, std::size_t from, PlainBytes accepted) {
  const auto plain = [accepted](unsigned char c) {
    return c >= 0x20 && c != '"' && c != '\\' && (c < 0x80 || accepted == PlainBytes::valid_utf8);
  };
  std::size_t end = from;
  while (end + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + end, 8);
    const bool stops = has_byte_below(word, 0x20) || has_byte(word, '"') || has_byte(word, '\\') ||
                       (accepted == PlainBytes::ascii && (word & kHighBits) != 0);
    if (stops) break;
    end += 8;
  }
  while (end < text.size() && plain(static_cast<unsigned char>(text[end]))) ++end;
  return end - from;
}

// The literal's characters of a valid UTF-8 text whose first `from` bytes need no escape. Runs of
// characters that need none are copied whole.
void append_escaped(std::string& out, std::string_view text, std::size_t from) {
  std::size_t i = from + plain_run(text, from, PlainBytes::valid_utf8);
  out.append(text.substr(0, i));
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i++]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += fmt::format("\\u{:04x}", c);
    }
    const std::size_t run = plain_run(text, i, PlainBytes::valid_utf8);
    out.append(text.substr(i, run));
    i += run;
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view raw) {
  const std::size_t plain = plain_run(raw, 0, PlainBytes::ascii);
  if (plain == raw.size()) {
    append_json_plain_string(out, raw);
    return;
  }
  out.push_back('"');
  // The plain beginning is the same in the repaired text: repairing changes invalid sequences only.
  if (check_utf8(raw)) {
    append_escaped(out, repair_utf8(raw), plain);
  } else {
    append_escaped(out, raw, plain);
  }
  out.push_back('"');
}

void append_valid_json_string(std::string& out, std::string_view text) {
  const std::size_t plain = plain_run(text, 0, PlainBytes::valid_utf8);
  if (plain == text.size()) {
    append_json_plain_string(out, text);
    return;
  }
  out.push_back('"');
  append_escaped(out, text, plain);
  out.push_back('"');
}

std::string json_string_text(std::string_view raw) {
  std::string out;
  out.reserve(raw.size() + 2);
  append_json_string(out, raw);
  return out;
}

std::string to_compact_text(const Json& value) {
  std::string out;
  write_value(out, value);
  return out;
}

std::string to_compact_text(const OrderedJson& value) {
  std::string out;
  write_value(out, value);
  return out;
}

std::string to_pretty_text(const OrderedJson& value) {
  std::string out;
  write_value(out, value, 2);
  return out;
}

std::string to_pretty_text(const Json& value) {
  std::string out;
  write_value(out, value, 2);
  return out;
}

}  // namespace korvanta
