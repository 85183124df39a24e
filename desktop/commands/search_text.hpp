// The search argument of the list commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace korvanta::desktop {

// A search counts only when it holds something besides white space; it is then passed on as sent
// (the list query trims it).
inline std::optional<std::string_view> effective_search(const std::optional<std::string>& search) {
  if (!search || trim_unicode(*search).empty()) return std::nullopt;
  return std::string_view(*search);
}

}  // namespace korvanta::desktop
