/*
 * Reads and writes one estimate item and its three enumerations as JSON. The enumerations are read
 * against their key tables and written back through the matching key functions, so both directions
 * use key strings. The text and value parse forms both go through read_estimate_item. Whether a
 * rate or paint kind suits the section is not decided here but in validate_items.
 */
#include "base/decimal_json.hpp"
#include "core/pdr/estimate_item.hpp"

namespace korvanta::core::pdr {

JsonResult<ItemSection> read_item_section(JsonReader& in) { return read_json_enum<ItemSection>(in, kItemSectionKeys); }
JsonResult<PaintKind> read_paint_kind(JsonReader& in) { return read_json_enum<PaintKind>(in, kPaintKindKeys); }
JsonResult<RateKind> read_rate_kind(JsonReader& in) { return read_json_enum<RateKind>(in, kRateKindKeys); }

JsonResult<EstimateItem> read_estimate_item(JsonReader& in) {
  EstimateItem item;
  // The first seven fields are required; paint_kind and rate may be missing and then stay unset.
  auto done = in.read_record({"EstimateItem"}, {
                                                   json_field("section", item.section),
                                                   json_field("code", item.code),
                                                   json_field("description", item.description),
                                                   json_field("panel", item.panel),
                                                   json_field("quantity", item.quantity),
                                                   json_field("unit_price", item.unit_price),
                                                   json_field("catalog_ref", item.catalog_ref),
                                                   json_defaulted_field("paint_kind", item.paint_kind),
                                                   json_defaulted_field("rate", item.rate),
                                               });
  if (!done) return std::unexpected(std::move(done).error());
  return item;
}

JsonResult<EstimateItem> parse_estimate_item(std::string_view text) { return from_json_text<EstimateItem>(text); }
JsonResult<EstimateItem> parse_estimate_item(const Json& value) { return from_json_value<EstimateItem>(value); }

OrderedJson write_estimate_item(const EstimateItem& item) {
  OrderedJson json = OrderedJson::object();
  json["section"] = item_section_key(item.section);
  json["code"] = item.code;
  json["description"] = item.description;
  // panel is a required key for the reader, so an item without a panel writes null instead of
  // dropping the key.
  json["panel"] = item.panel ? OrderedJson(panel_key(*item.panel)) : OrderedJson(nullptr);
  json["quantity"] = item.quantity;
  json["unit_price"] = item.unit_price;
  json["catalog_ref"] = item.catalog_ref;
  // Left out when unset, which the reader accepts because both keys are defaulted.
  if (item.paint_kind) json["paint_kind"] = paint_kind_key(*item.paint_kind);
  if (item.rate) json["rate"] = rate_kind_key(*item.rate);
  return json;
}

}  // namespace korvanta::core::pdr
