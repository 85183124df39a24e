// Reading the plain enumerations of the calculation: the value's key string (or the one-key object
// with the key and null), its position in the key table being the enumerator.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "base/json.hpp"

namespace korvanta::core::pdr {

template <class E, std::size_t N>
JsonResult<E> read_enum(JsonReader& in, const std::array<std::string_view, N>& keys) {
  auto index = in.read_unit_variant(std::span<const std::string_view>(keys));
  if (!index) return std::unexpected(std::move(index).error());
  return static_cast<E>(*index);
}

}  // namespace korvanta::core::pdr
