// The JSON form of an Identifier: a string in one of the forms `parse_identifier` reads, written as
// the 36-character form.
#pragma once

#include <string>
#include <string_view>

#include "base/identifier.hpp"
#include "base/json.hpp"

namespace korvanta {

// Read on either source (json.hpp); defined for both in identifier_json.cpp.
template <>
struct JsonGrammar<Identifier> {
  template <class S>
  static typename S::Step read(S& in, Identifier& value);
};
template <class BasicJson>
void to_json(BasicJson& j, const Identifier& id) {
  j = uuid_string(id);
}
template <>
struct JsonText<Identifier> {
  // Hexadecimal digits and hyphens: nothing to escape.
  static void append(std::string& out, const Identifier& id) {
    const auto text = uuid_chars(id);
    append_json_plain_string(out, std::string_view(text.data(), text.size()));
  }
};

}  // namespace korvanta
