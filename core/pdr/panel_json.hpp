// The JSON form of a panel's pricing (panel.hpp): an object tagged by `kind`.
#pragma once

#include <string>
#include <variant>

#include "base/decimal_json.hpp"
#include "base/json.hpp"
#include "core/pdr/panel.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::pdr {

JsonResult<PanelPricing> read_panel_pricing(JsonReader& in);

// Being a template, it serves the ordered and the unordered JSON type alike.
template <class BasicJson>
void to_json(BasicJson& json, const PanelPricing& pricing) {
  json = BasicJson::object();
  // The variant's index picks tag and field name, so its alternatives must stand in the same order
  // as the names: price, then labour.
  json["kind"] = std::string(kPricingKinds[pricing.choice.index()]);
  const std::string field(kPricingFields[pricing.choice.index()]);
  if (const auto* price = std::get_if<PanelPrice>(&pricing.choice)) {
    json[field] = price->amount;
  } else {
    json[field] = std::get<PanelLabour>(pricing.choice).units;
  }
}

}  // namespace korvanta::core::pdr

namespace korvanta {
// An explicit specialisation has to be declared before its first use in a translation unit.
template <>
struct JsonRead<core::pdr::PanelPricing> {
  static JsonResult<core::pdr::PanelPricing> read(JsonReader& in) { return core::pdr::read_panel_pricing(in); }
};
}  // namespace korvanta
