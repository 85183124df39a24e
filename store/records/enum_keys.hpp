// The stored and JSON text of an enumeration is its key: one table of keys in declaration order,
// read back byte for byte (no trimming, no case folding).
//
// An enumeration names its table once through `EnumKeys`; its JSON writer and reader (below) and
// the column codec of every record field of that type then follow from it, also for an enumeration
// outside the store's namespace:
//
//   inline constexpr auto kCustomerKindKeys = key_table<CustomerKind>("individual", "business");
//
//   template <>
//   struct EnumKeys<CustomerKind> {
//     static constexpr const auto& keys = kCustomerKindKeys;
//   };
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string_view>
#include <string>
#include <type_traits>

#include "base/enum_table.hpp"
#include "base/json.hpp"

namespace korvanta::store {

template <class E, std::size_t N>
constexpr std::string_view enum_key(const std::array<std::string_view, N>& keys, E value) {
  return keys[static_cast<std::size_t>(value)];
}

template <class E, std::size_t N>
constexpr std::optional<E> enum_from_key(const std::array<std::string_view, N>& keys, std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (keys[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

// Specialised per enumeration with `keys`, its key table in declaration order.
template <class E>
struct EnumKeys;

template <class E>
concept KeyedEnum = std::is_enum_v<E> && requires { EnumKeys<E>::keys; };

// Every way to an enumeration's key passes here: a table shorter than its enumeration would be
// read past its end (tables are made with `key_table`, which refuses that as well).
template <KeyedEnum E>
constexpr const auto& keys_of() {
  static_assert(EnumKeys<E>::keys.size() == enumerator_count<E>, "one key per enumerator, in declaration order");
  return EnumKeys<E>::keys;
}

template <KeyedEnum E>
constexpr std::string_view key_of(E value) {
  return enum_key(keys_of<E>(), value);
}

template <KeyedEnum E>
constexpr std::optional<E> from_key(std::string_view text) {
  return enum_from_key<E>(keys_of<E>(), text);
}

}  // namespace korvanta::store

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
struct JsonRead<E> {
  static JsonResult<E> read(JsonReader& in) { return read_json_enum<E>(in, store::keys_of<E>()); }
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
