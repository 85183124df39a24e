// The answer text of a setting's read: its JSON value beside the version of its stored row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.hpp"
#include "core/services/versioned_value.hpp"

namespace korvanta::core {

// {"value": …, "version": n or null}, compact, value first.
inline std::string versioned_value_text(OrderedJson value, std::optional<std::uint64_t> version) {
  OrderedJson json = OrderedJson::object();
  json["value"] = std::move(value);
  json["version"] = version;
  return to_compact_text(json);
}

}  // namespace korvanta::core
