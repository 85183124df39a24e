// The answer texts of the settings' reads (versioned_value.hpp) and their shapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.hpp"
#include "core/services/versioned_value.hpp"
#include "store/records/json_shape.hpp"

namespace korvanta::core {

// {"<key>": value, "version": n or null}, compact, value first.
template <class Answer>
std::string setting_answer_text(const VersionedValue<typename Answer::Value>& setting) {
  OrderedJson json = OrderedJson::object();
  json[std::string(Answer::key)] = OrderedJson(setting.value);
  json["version"] = setting.version;
  return to_compact_text(json);
}

// {"<key>": value, "version": n}, or null without a stored value.
template <class Answer>
std::string stored_setting_answer_text(const typename Answer::Value* value, std::uint64_t version) {
  if (value == nullptr) return "null";
  OrderedJson json = OrderedJson::object();
  json[std::string(Answer::key)] = OrderedJson(*value);
  json["version"] = version;
  return to_compact_text(json);
}

}  // namespace korvanta::core

namespace korvanta::store {

template <core::MemberName Key, class T>
struct JsonShape<core::SettingAnswer<Key, T>> {
  static OrderedJson of(ShapeCatalogue& catalogue) {
    return object_shape({{Key.view(), shape_of<T>(catalogue)},
                         {"version", shape_of<std::optional<std::uint64_t>>(catalogue)}});
  }
};

template <core::MemberName Key, class T>
struct JsonShape<core::StoredSettingAnswer<Key, T>> {
  static OrderedJson of(ShapeCatalogue& catalogue) {
    OrderedJson shape = OrderedJson::object();
    shape["nullable"] =
        object_shape({{Key.view(), shape_of<T>(catalogue)}, {"version", shape_of<std::uint64_t>(catalogue)}});
    return shape;
  }
};

}  // namespace korvanta::store
