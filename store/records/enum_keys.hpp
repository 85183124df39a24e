// The stored and JSON text of an enumeration is its key: one table of keys in declaration order,
// read back byte for byte (no trimming, no case folding).
//
// An enumeration names its table once through `EnumKeys`; its JSON writer and reader (below) and
// the column codec of every record field of that type then follow from it:
//
//   template <>
//   struct EnumKeys<CustomerKind> {
//     static constexpr const auto& keys = kCustomerKindKeys;
//   };
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <string>
#include <type_traits>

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

template <KeyedEnum E>
constexpr std::string_view key_of(E value) {
  return enum_key(EnumKeys<E>::keys, value);
}

template <KeyedEnum E>
constexpr std::optional<E> from_key(std::string_view text) {
  return enum_from_key<E>(EnumKeys<E>::keys, text);
}

// The key as a JSON string.
template <KeyedEnum E>
void to_json(OrderedJson& json, E value) {
  json = std::string(key_of(value));
}
template <KeyedEnum E>
void to_json(Json& json, E value) {
  json = std::string(key_of(value));
}

}  // namespace korvanta::store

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
  static JsonResult<E> read(JsonReader& in) { return read_json_enum<E>(in, store::EnumKeys<E>::keys); }
};

}  // namespace korvanta
