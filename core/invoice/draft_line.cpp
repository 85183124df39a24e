/*
 * Turns invoice lines into JSON and reads a single line back. The array writer calls the line
 * writer for each element, so a line looks the same alone and inside a draft.
 */
#include "core/invoice/draft_line.hpp"

#include "base/decimal_json.hpp"

namespace korvanta::core::invoice {

OrderedJson write_draft_line(const DraftLine& line) {
  OrderedJson json = OrderedJson::object();
  json["description"] = line.description;
  json["quantity"] = line.quantity;
  json["unit"] = line.unit;
  json["unit_price"] = line.unit_price;
  json["discount_percent"] = line.discount_percent;
  json["tax_code"] = line.tax_code;
  return json;
}

// Keeps the order of the lines. The value starts as an array, so no lines give [] rather than
// null.
OrderedJson write_draft_lines(std::span<const DraftLine> lines) {
  OrderedJson json = OrderedJson::array();
  for (const DraftLine& line : lines) json.push_back(write_draft_line(line));
  return json;
}

JsonResult<DraftLine> read_draft_line(JsonReader& in) {
  DraftLine line;
  // A failed read returns through TRY, so the caller gets the error and not a partly read line.
  TRY(in.read_record({"DraftLine"}, {
                                        json_field("description", line.description),
                                        json_field("quantity", line.quantity),
                                        json_field("unit", line.unit),
                                        json_field("unit_price", line.unit_price),
                                        json_field("discount_percent", line.discount_percent),
                                        json_field("tax_code", line.tax_code),
                                    }));
  return line;
}

}  // namespace korvanta::core::invoice
