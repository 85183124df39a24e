/*
 * Turns a payment into ordered JSON and reads one back. Both directions spell out the same twelve
 * keys as the field list in `RecordFields<Payment>`, so a field added or renamed must change in
 * all three places.
 */
#include "store/records/payment.hpp"

namespace korvanta::store {

void to_json(OrderedJson& json, const Payment& payment) {
  // `OrderedJson` keeps insertion order, so the order of these assignments is the key order of the
  // text.
  json = OrderedJson::object();
  json["id"] = payment.id;
  json["organization_id"] = payment.organization_id;
  json["document_id"] = payment.document_id;
  json["amount"] = payment.amount;
  json["method"] = payment.method;
  json["received_on"] = payment.received_on;
  json["reference"] = payment.reference;
  json["note"] = payment.note;
  json["reverses_payment_id"] = payment.reverses_payment_id;
  json["recorded_at"] = payment.recorded_at;
  json["recorded_by"] = payment.recorded_by;
  json["device_id"] = payment.device_id;
}

JsonResult<Payment> read_payment(JsonReader& in) {
  Payment p;
  // In the array form only position tells the values apart: the fourth is the amount. `TRY`
  // returns on an error, so a partly filled `p` never reaches the caller.
  TRY(in.read_record({"Payment"}, {json_field("id", p.id), json_field("organization_id", p.organization_id),
                                   json_field("document_id", p.document_id), json_field("amount", p.amount),
                                   json_field("method", p.method), json_field("received_on", p.received_on),
                                   json_field("reference", p.reference), json_field("note", p.note),
                                   json_field("reverses_payment_id", p.reverses_payment_id),
                                   json_field("recorded_at", p.recorded_at), json_field("recorded_by", p.recorded_by),
                                   json_field("device_id", p.device_id)}));
  return p;
}

}  // namespace korvanta::store
