// The workshop's invoice line templates: texts, units and prices the draft editor offers. One list
// per organization, stored as the setting "line_templates"; the back end only keeps it, it never
// applies a template to a draft.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"
#include "base/money.hpp"

namespace korvanta::core::invoice {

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

// Keys in declaration order, a none as null; `Json(...)` of the result is the stored value form.
OrderedJson write_line_templates(const LineTemplates& templates);
JsonResult<LineTemplate> read_line_template(JsonReader& in);
JsonResult<LineTemplates> read_line_templates(JsonReader& in);

// Trims every text (an empty unit or tax code becomes none), then reports in order: more than 500
// items once, then per item a missing or repeated key (an empty key counts as repeated), a missing
// or too long description, a too long unit, a negative price.
Result<LineTemplates> validate_line_templates(LineTemplates templates);

}  // namespace korvanta::core::invoice

namespace korvanta {
template <>
struct JsonRead<core::invoice::LineTemplate> {
  static JsonResult<core::invoice::LineTemplate> read(JsonReader& in) { return core::invoice::read_line_template(in); }
};
template <>
struct JsonRead<core::invoice::LineTemplates> {
  static JsonResult<core::invoice::LineTemplates> read(JsonReader& in) { return core::invoice::read_line_templates(in); }
};
}  // namespace korvanta
