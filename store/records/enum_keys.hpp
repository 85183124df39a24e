// The stored and JSON text of an enumeration is its key: one table of keys in declaration order,
// read back byte for byte (no trimming, no case folding).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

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

}  // namespace korvanta::store
