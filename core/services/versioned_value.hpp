// A setting as its reads answer it: the value in force and the version of its stored row, none
// while nothing is stored (the value is then the setting's default). The update commands take
// that version back as their expected version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.hpp"

namespace korvanta::core {

template <class T>
struct VersionedValue {
  T value;
  std::optional<std::uint64_t> version;
};

// {"value": …, "version": n or null}, compact, value first.
inline std::string versioned_value_text(OrderedJson value, std::optional<std::uint64_t> version) {
  OrderedJson json = OrderedJson::object();
  json["value"] = std::move(value);
  json["version"] = version;
  return to_compact_text(json);
}

}  // namespace korvanta::core
