// The JSON form of a Date: a string, written as "YYYY-MM-DD".
#pragma once

#include <string>

#include "base/date.hpp"
#include "base/json.hpp"

namespace korvanta {

// Read on either source (json.hpp); defined for both in date_json.cpp.
template <>
struct JsonGrammar<Date> {
  template <class S>
  static typename S::Step read(S& in, Date& value);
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
