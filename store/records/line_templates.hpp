// The workshop's invoice line templates: texts, units and prices the draft editor offers. One list
// per organization, stored as the setting "line_templates"; the back end only keeps it, it never
// applies a template to a draft. Its check is core/invoice/line_templates.hpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/money.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

struct LineTemplate {
  std::string key{};
  std::string description{};
  std::optional<std::string> unit{};
  Money unit_price = 0;
  // Not matched against the configured tax codes.
  std::optional<std::string> tax_code{};
  friend bool operator==(const LineTemplate&, const LineTemplate&) = default;
};

struct LineTemplates {
  std::vector<LineTemplate> items{};  // in the user's order
  friend bool operator==(const LineTemplates&, const LineTemplates&) = default;
};

// Keys in declaration order, a none as null; `Json(...)` of the list is the stored value form.
template <>
struct RecordFields<LineTemplate> {
  using T = LineTemplate;
  static constexpr std::string_view name = "LineTemplate";
  static constexpr std::tuple fields{
      member_field<&T::key>("key"),
      member_field<&T::description>("description"),
      member_field<&T::unit>("unit"),
      member_field<&T::unit_price>("unit_price"),
      member_field<&T::tax_code>("tax_code"),
  };
};

template <>
struct RecordFields<LineTemplates> {
  using T = LineTemplates;
  static constexpr std::string_view name = "LineTemplates";
  static constexpr std::tuple fields{member_field<&T::items>("items")};
};

}  // namespace korvanta::store
