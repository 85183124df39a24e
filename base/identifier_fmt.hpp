// Lets fmt print an Identifier in its text form.
#pragma once

#include <fmt/format.h>

#include <string_view>

#include "base/identifier.hpp"

template <>
struct fmt::formatter<korvanta::Identifier> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const korvanta::Identifier& id, Context& ctx) const {
    return fmt::formatter<std::string_view>::format(korvanta::uuid_string(id), ctx);
  }
};
