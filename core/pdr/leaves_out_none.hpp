// Some members of a calculation's forms came later than the forms: an item's `paint_kind` and
// `rate`, a calculation's `rates`. Texts saved before them have no such key, and must be written
// back as they were read, so such a member is left out of the text while it is none. A form says
// so with `kLeavesOutNone<V> = true` beside its field list; its text is then the field list's
// (store/records/record_json.hpp) except that a defaulted optional member that is none is left
// out. It reads as every other form: absent or null, that member is none.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "base/json.hpp"
#include "store/records/field_table.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::pdr {

template <class V>
inline constexpr bool kLeavesOutNone = false;

template <class V>
concept LeavesOutNone = store::FieldValue<V> && kLeavesOutNone<V>;

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class V, class F>
bool left_out(const V& value, const F& field) {
  const auto& member = store::field_of(value, field);
  if constexpr (kIsOptional<std::remove_cvref_t<decltype(member)>>) {
    return field.defaulted && !member.has_value();
  } else {
    return false;
  }
}

}  // namespace korvanta::core::pdr

template <korvanta::core::pdr::LeavesOutNone V>
struct nlohmann::adl_serializer<V> {
  template <class BasicJson>
  static void to_json(BasicJson& json, const V& value) {
    json = BasicJson::object();
    korvanta::store::for_each_field<V>([&](const auto& field) {
      if (!korvanta::core::pdr::left_out(value, field)) {
        json[std::string(field.name)] = korvanta::store::field_of(value, field);
      }
    });
  }
};

namespace korvanta {

template <core::pdr::LeavesOutNone V>
struct JsonText<V> {
  static void append(std::string& out, const V& value) {
    out.push_back('{');
    bool first = true;
    store::for_each_field<V>([&](const auto& field) {
      if (core::pdr::left_out(value, field)) return;
      if (!first) out.push_back(',');
      first = false;
      append_json_key(out, field.name);
      append_json(out, store::field_of(value, field));
    });
    out.push_back('}');
  }
};

}  // namespace korvanta
