/*
 * Turns the content of an invoice draft into JSON and reads it back. The writer that fills an
 * object does the work and the returning one wraps it, so both give the same keys.
 */
#include "core/invoice/draft.hpp"

namespace korvanta::core::invoice {

// Adds to the caller's object instead of replacing it, so keys already there stay in front of
// these.
void write_invoice_draft_data(const InvoiceDraftData& data, OrderedJson& object) {
  object["customer_id"] = data.customer_id;
  object["job_id"] = data.job_id;
  object["service_date"] = data.service_date;
  object["lines"] = write_draft_lines(data.lines);
  object["customer_notes"] = data.customer_notes;
  object["payment_terms_days"] = data.payment_terms_days;
}

OrderedJson write_invoice_draft_data(const InvoiceDraftData& data) {
  OrderedJson json = OrderedJson::object();
  write_invoice_draft_data(data, json);
  return json;
}

JsonResult<InvoiceDraftData> read_invoice_draft_data(JsonReader& in) {
  InvoiceDraftData data;
  // Fields land directly in the local value; when reading fails, TRY leaves here and the
  // half-filled value is dropped.
  TRY(in.read_record({"InvoiceDraftData"}, {
                                               json_field("customer_id", data.customer_id),
                                               json_field("job_id", data.job_id),
                                               json_field("service_date", data.service_date),
                                               json_field("lines", data.lines),
                                               json_field("customer_notes", data.customer_notes),
                                               json_field("payment_terms_days", data.payment_terms_days),
                                           }));
  return data;
}

}  // namespace korvanta::core::invoice
