// The JSON form of a panel's pricing (panel_entry.hpp): an object tagged by `kind`.
#pragma once

#include <string>
#include <variant>

#include "base/decimal_json.hpp"
#include "base/json.hpp"
#include "store/records/panel_entry.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::store {

// Takes the whole value from `in` before looking for the tag, as `kind` may stand after the field
// it explains.
JsonResult<PanelPricing> read_panel_pricing(JsonReader& in);

template <class BasicJson>
void to_json(BasicJson& json, const PanelPricing& pricing) {
  json = BasicJson::object();
  // The variant's index picks both the tag and the field name, so a price of 12500 becomes
  // {"kind":"price","amount":12500}. In a sorted `Json` "amount" comes before "kind", which the
  // reader accepts.
  json["kind"] = std::string(kPricingKinds[pricing.choice.index()]);
  const std::string field(kPricingFields[pricing.choice.index()]);
  if (const auto* price = std::get_if<PanelPrice>(&pricing.choice)) {
    json[field] = price->amount;
  } else {
    json[field] = std::get<PanelLabour>(pricing.choice).units;
  }
}

}  // namespace korvanta::store

namespace korvanta {
template <>
struct JsonRead<store::PanelPricing> {
  static JsonResult<store::PanelPricing> read(JsonReader& in) { return store::read_panel_pricing(in); }
};
}  // namespace korvanta
