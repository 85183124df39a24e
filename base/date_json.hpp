// The JSON form of a Date: a string, written as "YYYY-MM-DD".
#pragma once

#include <string>

#include "base/date.hpp"
#include "base/json.hpp"

namespace korvanta {

template <>
struct JsonRead<Date> {
  static JsonResult<Date> read(JsonReader& in);
};
template <>
struct JsonCompactRead<Date> {
  static bool read(JsonCompact& in, Date& value);
};
template <class BasicJson>
void to_json(BasicJson& j, const Date& date) {
  j = fmt_date(date);
}
template <>
struct JsonText<Date> {
  // Digits and hyphens (a sign at most): nothing to escape.
  static void append(std::string& out, const Date& date) {
    out.push_back('"');
    append_date(out, date);
    out.push_back('"');
  }
};

}  // namespace korvanta
