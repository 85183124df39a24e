// The editable content of an invoice draft: who is billed, for which job and service date, the
// lines, the notes for the customer and the draft's own payment terms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "core/invoice/draft_line.hpp"

namespace korvanta::core::invoice {

struct InvoiceDraftData {
  Identifier customer_id{};
  std::optional<Identifier> job_id{};
  std::optional<Date> service_date{};
  std::vector<DraftLine> lines{};
  std::optional<std::string> customer_notes{};
  // None: the configuration's terms apply when the invoice is issued.
  std::optional<std::uint16_t> payment_terms_days{};
  friend bool operator==(const InvoiceDraftData&, const InvoiceDraftData&) = default;
};

// Trims the texts (an empty unit or note becomes none) and normalises the decimals (2.50 -> 2.5,
// -0 -> 0), then reports every failing check: per line, in line order, the description, the
// quantity, the discount and the tax code; then more than 500 lines; then the notes and the terms.
// Whether a tax code is configured is not looked at here.
Result<InvoiceDraftData> validate_draft(InvoiceDraftData data);

// The six keys in declaration order, every none as null; `Json(...)` of it is the value form.
OrderedJson write_invoice_draft_data(const InvoiceDraftData& data);
void write_invoice_draft_data(const InvoiceDraftData& data, OrderedJson& object);
// `customer_id` and `lines` required, the others may be missing or null; the array of the six
// values reads as well.
JsonResult<InvoiceDraftData> read_invoice_draft_data(JsonReader& in);

}  // namespace korvanta::core::invoice

namespace korvanta {
template <>
struct JsonRead<core::invoice::InvoiceDraftData> {
  static JsonResult<core::invoice::InvoiceDraftData> read(JsonReader& in) {
    return core::invoice::read_invoice_draft_data(in);
  }
};
}  // namespace korvanta
