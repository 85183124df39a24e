// The JSON form of an enumeration with a key table (enum_keys.hpp): its key, as a string.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "store/records/enum_keys.hpp"

// The key as a JSON string, whatever namespace the enumeration stands in: nlohmann asks its
// serializer before any `to_json` of the enumeration's namespace. An enumeration without keys in
// sight does not convert at all (JSON_DISABLE_ENUM_SERIALIZATION), so it never travels as its number.
template <korvanta::store::KeyedEnum E>
struct nlohmann::adl_serializer<E> {
  template <class BasicJson>
  static void to_json(BasicJson& json, E value) {
    json = std::string(korvanta::store::key_of(value));
  }
};

// A map keyed by an enumeration is an object named by the keys, in the map's order (the order of
// the enumeration).
template <korvanta::store::KeyedEnum E, class T>
struct nlohmann::adl_serializer<std::map<E, T>> {
  template <class BasicJson>
  static void to_json(BasicJson& json, const std::map<E, T>& map) {
    json = BasicJson::object();
    for (const auto& [key, value] : map) json[std::string(korvanta::store::key_of(key))] = value;
  }
};

namespace korvanta {
template <store::KeyedEnum E>
struct JsonText<E> {
  static void append(std::string& out, E value) { append_json_string(out, store::key_of(value)); }
};
}  // namespace korvanta

namespace korvanta {

// Exactly one of the keys (or an object whose one member is named by a key and holds null); any
// other text is "unknown variant `…`, expected one of …" naming the keys in declaration order.
template <store::KeyedEnum E>
struct JsonGrammar<E> {
  template <class S>
  static typename S::Step read(S& in, E& value) {
    return in.enumeration(std::span<const std::string_view>(store::keys_of<E>()), value);
  }
};

// An object whose member names are keys ("unknown variant `…`" for any other), a key given twice
// refused; members in any order.
template <store::KeyedEnum E, class T>
struct JsonRead<std::map<E, T>> {
  static JsonResult<std::map<E, T>> read(JsonReader& in) {
    std::map<E, T> map;
    auto done = in.read_map("a map", [&map](std::string_view name, JsonReader& value) -> JsonResult<void> {
      const auto key = store::from_key<E>(name);
      if (!key) return std::unexpected(json_error::unknown_variant(name, store::keys_of<E>()));
      auto item = read_json<T>(value);
      if (!item) return std::unexpected(std::move(item).error());
      map.insert_or_assign(*key, std::move(*item));
      return {};
    });
    if (!done) return std::unexpected(std::move(done).error());
    return map;
  }
};

}  // namespace korvanta
