// The stored and JSON text of an enumeration is its key: one table of keys in declaration order,
// read back byte for byte (no trimming, no case folding).
//
// An enumeration names its table once through `EnumKeys`; its JSON writer and reader
// (enum_keys_json.hpp) and the column codec of every record field of that type then follow from it,
// also for an enumeration outside the store's namespace:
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
#include <optional>
#include <string_view>
#include <type_traits>

#include "base/enum_table.hpp"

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
