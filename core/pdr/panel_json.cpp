/*
 * Reads and writes panel entries and their pricing as JSON. Pricing is a choice of two forms told
 * apart by a tag, so reading first takes the whole value, then finds the tag, and only then reads
 * the one field that belongs to it. Writing does the reverse: it looks at which alternative is
 * held and writes the tag before the field.
 */
#include "base/decimal_json.hpp"
#include "core/pdr/panel.hpp"

namespace korvanta::core::pdr {

namespace {

// The two arrays are parallel: the index found for a tag here also picks the field name below and
// the branch in pricing_of. Index 0 is price with amount, index 1 is labour with units, so both
// must be changed together.
constexpr std::array<std::string_view, 2> kPricingKinds = {"price", "labour"};
constexpr std::array<std::string_view, 2> kPricingFields = {"amount", "units"};

// Reads the variant's one field from a value already taken out of the text.
JsonResult<PanelPricing> pricing_of(std::size_t kind, const Json& field) {
  // The field is already detached from the input, so it gets a reader of its own.
  JsonReader in(field);
  if (kind == 0) {
    auto amount = in.read_integer<Money>();
    if (!amount) return std::unexpected(std::move(amount).error());
    return PanelPricing::price(*amount);
  }
  auto units = read_decimal(in);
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
  // A two-element array is accepted as well as an object: ["price", 500] reads the same as
  // {"kind": "price", "amount": 500}.
  if (value.is_array()) {
    if (value.empty()) return std::unexpected(json_error::missing_field("kind"));
    auto kind = kind_of(value[0]);
    if (!kind) return std::unexpected(std::move(kind).error());
    // The length is checked after the tag, so an array with an unknown tag and a wrong length is
    // reported for its tag.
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
  // The missing field is named after the chosen kind: {"kind": "labour", "amount": 5} fails for
  // lack of units, although an amount is there.
  if (field == value.end()) return std::unexpected(json_error::missing_field(kPricingFields[*kind]));
  return pricing_of(*kind, *field);
}

}  // namespace

JsonResult<Panel> read_panel(JsonReader& in) { return read_json_enum<Panel>(in, kPanelKeys); }

JsonResult<PanelPricing> read_panel_pricing(JsonReader& in) {
  auto value = in.read_value();
  if (!value) return std::unexpected(std::move(value).error());
  auto pricing = pricing_from_value(*value);
  // The inner readers only saw detached values, so the error passes through the outer reader,
  // which knows where in the input the value stood.
  if (!pricing) return std::unexpected(in.place(std::move(pricing).error()));
  return pricing;
}

JsonResult<PanelEntry> read_panel_entry(JsonReader& in) {
  PanelEntry e;
  auto done = in.read_record({"PanelEntry"}, {
                                                 json_field("panel", e.panel),
                                                 json_field("aluminium", e.aluminium),
                                                 json_field("adhesive", e.adhesive),
                                                 json_field("dent_count", e.dent_count),
                                                 json_field("pricing", e.pricing),
                                                 json_field("note", e.note),
                                             });
  if (!done) return std::unexpected(std::move(done).error());
  return e;
}

JsonResult<PanelEntry> parse_panel_entry(std::string_view text) { return from_json_text<PanelEntry>(text); }
JsonResult<PanelEntry> parse_panel_entry(const Json& value) { return from_json_value<PanelEntry>(value); }
JsonResult<PanelPricing> parse_panel_pricing(std::string_view text) { return from_json_text<PanelPricing>(text); }
JsonResult<PanelPricing> parse_panel_pricing(const Json& value) { return from_json_value<PanelPricing>(value); }

OrderedJson write_panel_pricing(const PanelPricing& pricing) {
  OrderedJson json = OrderedJson::object();
  if (const auto* price = std::get_if<PanelPrice>(&pricing.choice)) {
    json["kind"] = "price";
    json["amount"] = price->amount;
  } else {
    json["kind"] = "labour";
    // Anything that is not a price has to be labour here; std::get throws if the variant holds
    // another alternative.
    json["units"] = std::get<PanelLabour>(pricing.choice).units;
  }
  return json;
}

OrderedJson write_panel_entry(const PanelEntry& entry) {
  OrderedJson json = OrderedJson::object();
  json["panel"] = panel_key(entry.panel);
  json["aluminium"] = entry.aluminium;
  json["adhesive"] = entry.adhesive;
  json["dent_count"] = entry.dent_count;
  json["pricing"] = write_panel_pricing(entry.pricing);
  json["note"] = entry.note;
  return json;
}

}  // namespace korvanta::core::pdr
