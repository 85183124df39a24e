#include "core/invoice/snapshot.hpp"

namespace korvanta::core::invoice {

namespace {

template <class T, class Write>
OrderedJson optional_record(const std::optional<T>& value, Write&& write) {
  return value ? write(*value) : OrderedJson(nullptr);
}

template <class T, class Write>
OrderedJson list_of(const std::vector<T>& items, Write&& write) {
  OrderedJson list = OrderedJson::array();
  for (const T& item : items) list.push_back(write(item));
  return list;
}

}  // namespace

OrderedJson write_recipient(const Recipient& recipient) {
  OrderedJson json = OrderedJson::object();
  json["customer_id"] = recipient.customer_id;
  json["customer_version"] = recipient.customer_version;
  json["name"] = recipient.name;
  json["company_name"] = recipient.company_name;
  json["street"] = recipient.street;
  json["postal_code"] = recipient.postal_code;
  json["city"] = recipient.city;
  json["country_code"] = recipient.country_code;
  json["vat_id"] = recipient.vat_id;
  return json;
}

OrderedJson write_vehicle_snapshot(const VehicleSnapshot& vehicle) {
  OrderedJson json = OrderedJson::object();
  json["make"] = vehicle.make;
  json["model"] = vehicle.model;
  json["registration_number"] = vehicle.registration_number;
  json["vin"] = vehicle.vin;
  return json;
}

OrderedJson write_corrected_document(const CorrectedDocument& corrects) {
  OrderedJson json = OrderedJson::object();
  json["document_id"] = corrects.document_id;
  json["document_number"] = corrects.document_number;
  json["issue_date"] = corrects.issue_date;
  return json;
}

OrderedJson write_document_snapshot(const DocumentSnapshot& s) {
  OrderedJson json = OrderedJson::object();
  json["schema_version"] = s.schema_version;
  json["kind"] = document_kind_key(s.kind);
  json["document_number"] = s.document_number;
  json["issue_date"] = s.issue_date;
  json["service_date"] = s.service_date;
  json["due_date"] = s.due_date;
  json["currency"] = s.currency;
  json["issuer"] = write_issuer_profile(s.issuer);
  json["recipient"] = write_recipient(s.recipient);
  json["job_number"] = s.job_number;
  json["vehicle"] = optional_record(s.vehicle, write_vehicle_snapshot);
  json["lines"] = list_of(s.lines, write_calculated_line);
  json["tax_groups"] = list_of(s.tax_groups, write_tax_group);
  json["totals"] = write_document_totals(s.totals);
  json["tax_notes"] = s.tax_notes;
  json["customer_notes"] = s.customer_notes;
  if (s.closing_text) json["closing_text"] = *s.closing_text;
  json["corrects"] = optional_record(s.corrects, write_corrected_document);
  json["cancellation_reason"] = s.cancellation_reason;
  json["config_version"] = s.config_version;
  return json;
}

std::string serialize_document_snapshot(const DocumentSnapshot& snapshot) {
  return to_compact_text(write_document_snapshot(snapshot));
}

JsonResult<Recipient> read_recipient(JsonReader& in) {
  Recipient r;
  TRY(in.read_record({"Recipient"}, {
                                        json_field("customer_id", r.customer_id),
                                        json_field("customer_version", r.customer_version),
                                        json_field("name", r.name),
                                        json_field("company_name", r.company_name),
                                        json_field("street", r.street),
                                        json_field("postal_code", r.postal_code),
                                        json_field("city", r.city),
                                        json_field("country_code", r.country_code),
                                        json_field("vat_id", r.vat_id),
                                    }));
  return r;
}

JsonResult<VehicleSnapshot> read_vehicle_snapshot(JsonReader& in) {
  VehicleSnapshot v;
  TRY(in.read_record({"VehicleSnapshot"}, {
                                              json_field("make", v.make),
                                              json_field("model", v.model),
                                              json_field("registration_number", v.registration_number),
                                              json_field("vin", v.vin),
                                          }));
  return v;
}

JsonResult<CorrectedDocument> read_corrected_document(JsonReader& in) {
  CorrectedDocument c;
  TRY(in.read_record({"CorrectedDocument"}, {
                                                json_field("document_id", c.document_id),
                                                json_field("document_number", c.document_number),
                                                json_field("issue_date", c.issue_date),
                                            }));
  return c;
}

JsonResult<DocumentSnapshot> read_document_snapshot(JsonReader& in) {
  DocumentSnapshot s;
  TRY(in.read_record({"DocumentSnapshot"}, {
                                               json_field("schema_version", s.schema_version),
                                               json_field("kind", s.kind),
                                               json_field("document_number", s.document_number),
                                               json_field("issue_date", s.issue_date),
                                               json_field("service_date", s.service_date),
                                               json_field("due_date", s.due_date),
                                               json_field("currency", s.currency),
                                               json_field("issuer", s.issuer),
                                               json_field("recipient", s.recipient),
                                               json_field("job_number", s.job_number),
                                               json_field("vehicle", s.vehicle),
                                               json_field("lines", s.lines),
                                               json_field("tax_groups", s.tax_groups),
                                               json_field("totals", s.totals),
                                               json_field("tax_notes", s.tax_notes),
                                               json_field("customer_notes", s.customer_notes),
                                               // Never written when absent, so an array may lack it.
                                               json_defaulted_field("closing_text", s.closing_text),
                                               json_field("corrects", s.corrects),
                                               json_field("cancellation_reason", s.cancellation_reason),
                                               json_field("config_version", s.config_version),
                                           }));
  return s;
}

JsonResult<DocumentSnapshot> parse_document_snapshot(std::string_view text) {
  return from_json_text<DocumentSnapshot>(text, read_document_snapshot);
}

}  // namespace korvanta::core::invoice
