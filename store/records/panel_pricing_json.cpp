#include "store/records/panel_pricing_json.hpp"

namespace korvanta::store {

namespace {

// Reads the variant's one field from a value already taken out of the text.
JsonResult<PanelPricing> pricing_of(std::size_t kind, const Json& field) {
  JsonReader in(field);
  if (kind == 0) {
    auto amount = in.read_integer<Money>();
    if (!amount) return std::unexpected(std::move(amount).error());
    return PanelPricing::price(*amount);
  }
  auto units = read_json<Decimal>(in);
  if (!units) return std::unexpected(std::move(units).error());
  return PanelPricing::labour(*units);
}

JsonResult<std::size_t> kind_of(const Json& tag) {
  JsonReader in(tag);
  if (!tag.is_string()) return std::unexpected(json_error::invalid_type(json_found::of(tag), "variant identifier"));
  return in.read_unit_variant(std::span<const std::string_view>(kPricingKinds));
}

// The tag may stand anywhere among the entries, so the whole value is taken first (a key given
// twice in text is refused while taking it); then the tag chooses how the rest is read.
JsonResult<PanelPricing> pricing_from_value(const Json& value) {
  if (value.is_array()) {
    if (value.empty()) return std::unexpected(json_error::missing_field("kind"));
    auto kind = kind_of(value[0]);
    if (!kind) return std::unexpected(std::move(kind).error());
    if (value.size() != 2) {
      return std::unexpected(json_error::invalid_length(value.size(), "tuple of a tag and one field"));
    }
    return pricing_of(*kind, value[1]);
  }
  if (!value.is_object()) {
    return std::unexpected(json_error::invalid_type(json_found::of(value), "internally tagged enum PanelPricing"));
  }
  auto tag = value.find("kind");
  if (tag == value.end()) return std::unexpected(json_error::missing_field("kind"));
  auto kind = kind_of(*tag);
  if (!kind) return std::unexpected(std::move(kind).error());
  // Any other key, the other variant's field included, is skipped.
  auto field = value.find(kPricingFields[*kind]);
  if (field == value.end()) return std::unexpected(json_error::missing_field(kPricingFields[*kind]));
  return pricing_of(*kind, *field);
}

}  // namespace

JsonResult<PanelPricing> read_panel_pricing(JsonReader& in) {
  auto value = in.read_value();
  if (!value) return std::unexpected(std::move(value).error());
  auto pricing = pricing_from_value(*value);
  if (!pricing) return std::unexpected(in.place(std::move(pricing).error()));
  return pricing;
}

}  // namespace korvanta::store
