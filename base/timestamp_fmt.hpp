// Lets fmt print a Timestamp in its text form.
#pragma once

#include <fmt/format.h>

#include <string_view>

#include "base/timestamp.hpp"

template <>
struct fmt::formatter<korvanta::Timestamp> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const korvanta::Timestamp& at, Context& ctx) const {
    return fmt::formatter<std::string_view>::format(korvanta::fmt_timestamp(at), ctx);
  }
};
