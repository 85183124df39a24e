// The JSON form of a Timestamp: a string in any form `parse_timestamp` reads, written in the
// 24-character form.
#pragma once

#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/timestamp.hpp"

namespace korvanta {

template <>
struct JsonRead<Timestamp> {
  static JsonResult<Timestamp> read(JsonReader& in);
};
template <class BasicJson>
void to_json(BasicJson& j, const Timestamp& at) {
  j = fmt_timestamp(at);
}
template <>
struct JsonText<Timestamp> {
  // Digits and separators: nothing to escape.
  static void append(std::string& out, const Timestamp& at) {
    const auto text = timestamp_chars(at);
    append_json_plain_string(out, std::string_view(text.data(), text.size()));
  }
};

}  // namespace korvanta
