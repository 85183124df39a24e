// The JSON form of a Decimal: always a string, never a JSON number. Read in plain notation, or in
// exponent notation when plain notation fails; written in plain notation with the value's own
// digits after the point (2.50 stays "2.50").
#pragma once

#include <string>

#include "base/decimal.hpp"
#include "base/json.hpp"

namespace korvanta {

// Lets nlohmann's values take a Decimal directly: `json["x"] = decimal` writes its string.
template <class BasicJson>
void to_json(BasicJson& json, const Decimal& value) {
  json = value.to_string();
}

// Read on either source (json.hpp); defined for both in decimal_json.cpp.
template <>
struct JsonGrammar<Decimal> {
  template <class S>
  static typename S::Step read(S& in, Decimal& value);
};

}  // namespace korvanta
