// A JSON value held in memory: nlohmann's types under the program's names, for a record that keeps
// one as it is. Reading and writing text is base/json.hpp's alone; a header that only holds a value
// includes this one, so a change to the reader and writers rebuilds only what reads or writes.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// An absent optional value is written as null.
template <class T>
struct nlohmann::adl_serializer<std::optional<T>> {
  template <class BasicJson>
  static void to_json(BasicJson& j, const std::optional<T>& value) {
    if (value) {
      j = *value;
    } else {
      j = nullptr;
    }
  }
};

namespace korvanta {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

}  // namespace korvanta
