/*
 * Writes priced lines, tax groups, totals and a whole preview as JSON, and reads the first three
 * back. write_draft_preview puts its object together from the other writers. Keys appear in the
 * order they are assigned, so moving an assignment changes the text and any hash taken over it.
 * Each reader binds the same keys to a local object, lets read_record fill it and returns it only
 * on success.
 */
#include "base/decimal_json.hpp"
#include "core/invoice/calculation.hpp"

namespace korvanta::core::invoice {

// Copies the figures as they stand; net is not worked out again from quantity, price and discount.
OrderedJson write_calculated_line(const CalculatedLine& line) {
  OrderedJson json = OrderedJson::object();
  json["position"] = line.position;
  json["description"] = line.description;
  json["quantity"] = line.quantity;
  json["unit"] = line.unit;
  json["unit_price"] = line.unit_price;
  json["discount_percent"] = line.discount_percent;
  json["net"] = line.net;
  json["tax_code"] = line.tax_code;
  json["tax_rate_percent"] = line.tax_rate_percent;
  return json;
}

OrderedJson write_tax_group(const TaxGroup& group) {
  OrderedJson json = OrderedJson::object();
  json["code"] = group.code;
  json["label"] = group.label;
  // Written as its key text, so the output does not depend on the enum's numeric values.
  json["treatment"] = tax_treatment_key(group.treatment);
  json["rate_percent"] = group.rate_percent;
  json["net"] = group.net;
  json["tax"] = group.tax;
  return json;
}

OrderedJson write_document_totals(const DocumentTotals& totals) {
  OrderedJson json = OrderedJson::object();
  json["net"] = totals.net;
  json["tax"] = totals.tax;
  // Gross is written from its own member, not added up here from net and tax.
  json["gross"] = totals.gross;
  return json;
}

OrderedJson write_draft_preview(const DraftPreview& preview) {
  // Lines and groups keep the preview's order. Starting from array() makes an empty preview write
  // empty lists.
  OrderedJson lines = OrderedJson::array();
  for (const CalculatedLine& line : preview.lines) lines.push_back(write_calculated_line(line));
  OrderedJson groups = OrderedJson::array();
  for (const TaxGroup& group : preview.tax_groups) groups.push_back(write_tax_group(group));
  OrderedJson json = OrderedJson::object();
  json["lines"] = std::move(lines);
  json["tax_groups"] = std::move(groups);
  json["totals"] = write_document_totals(preview.totals);
  return json;
}

JsonResult<CalculatedLine> read_calculated_line(JsonReader& in) {
  CalculatedLine line;
  // The fields refer to members of `line`, which must therefore exist before the call. On failure
  // TRY returns the error and the partly filled line is dropped.
  TRY(in.read_record({"CalculatedLine"}, {
                                             json_field("position", line.position),
                                             json_field("description", line.description),
                                             json_field("quantity", line.quantity),
                                             json_field("unit", line.unit),
                                             json_field("unit_price", line.unit_price),
                                             json_field("discount_percent", line.discount_percent),
                                             json_field("net", line.net),
                                             json_field("tax_code", line.tax_code),
                                             json_field("tax_rate_percent", line.tax_rate_percent),
                                         }));
  return line;
}

JsonResult<TaxGroup> read_tax_group(JsonReader& in) {
  TaxGroup group;
  // These keys must match those of write_tax_group, or a written group could not be read back in
  // full.
  TRY(in.read_record({"TaxGroup"}, {
                                       json_field("code", group.code),
                                       json_field("label", group.label),
                                       json_field("treatment", group.treatment),
                                       json_field("rate_percent", group.rate_percent),
                                       json_field("net", group.net),
                                       json_field("tax", group.tax),
                                   }));
  return group;
}

JsonResult<DocumentTotals> read_document_totals(JsonReader& in) {
  DocumentTotals totals;
  // The three amounts are taken as read; that net and tax add up to gross is not checked here.
  TRY(in.read_record({"DocumentTotals"}, {
                                             json_field("net", totals.net),
                                             json_field("tax", totals.tax),
                                             json_field("gross", totals.gross),
                                         }));
  return totals;
}

}  // namespace korvanta::core::invoice
