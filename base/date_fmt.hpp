// Lets fmt print a Date in its text form.
#pragma once

#include <fmt/format.h>

#include <string_view>

#include "base/date.hpp"

template <>
struct fmt::formatter<korvanta::Date> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const korvanta::Date& date, Context& ctx) const {
    return fmt::formatter<std::string_view>::format(korvanta::fmt_date(date), ctx);
  }
};
