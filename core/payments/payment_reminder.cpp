#include "core/payments/payment_reminder.hpp"

#include <fmt/format.h>

namespace korvanta::core::payments {

void to_json(OrderedJson& json, const ReminderData& data) {
  json = OrderedJson::object();
  json["level"] = data.level;
  json["reminder_date"] = data.reminder_date;
  json["deadline"] = data.deadline;
  json["invoice_number"] = data.invoice_number;
  json["invoice_date"] = data.invoice_date;
  json["invoice_due_date"] = data.invoice_due_date;
  json["recipient_name"] = data.recipient_name;
  json["invoice_gross"] = data.invoice_gross;
  json["paid"] = data.paid;
  json["outstanding"] = data.outstanding;
  json["previous_fees"] = data.previous_fees;
  json["fee"] = data.fee;
  json["total"] = data.total;
  json["text"] = data.text;
}

JsonResult<ReminderData> read_reminder_data(JsonReader& in) {
  ReminderData d;
  TRY(in.read_record({"ReminderData"},
                     {json_field("level", d.level), json_field("reminder_date", d.reminder_date),
                      json_field("deadline", d.deadline), json_field("invoice_number", d.invoice_number),
                      json_field("invoice_date", d.invoice_date), json_field("invoice_due_date", d.invoice_due_date),
                      json_field("recipient_name", d.recipient_name), json_field("invoice_gross", d.invoice_gross),
                      json_field("paid", d.paid), json_field("outstanding", d.outstanding),
                      json_field("previous_fees", d.previous_fees), json_field("fee", d.fee),
                      json_field("total", d.total), json_field("text", d.text)}));
  return d;
}

void to_json(OrderedJson& json, const ReminderRequest& request) {
  json = OrderedJson::object();
  json["invoice_id"] = request.invoice_id;
  json["level"] = request.level;
  json["reminder_date"] = request.reminder_date;
  json["deadline"] = request.deadline;
  json["fee"] = request.fee;
  json["text"] = request.text;
}

JsonResult<ReminderRequest> read_reminder_request(JsonReader& in) {
  ReminderRequest r;
  TRY(in.read_record({"ReminderRequest"},
                     {json_field("invoice_id", r.invoice_id), json_field("level", r.level),
                      json_field("reminder_date", r.reminder_date), json_field("deadline", r.deadline),
                      json_field("fee", r.fee), json_field("text", r.text)}));
  return r;
}

Result<void> insert_payment_reminder_row(store::Transaction& tx, const PaymentReminder& reminder) {
  static const store::RecordSql sql = [] {
    store::RecordSql with_level = store::record_sql<PaymentReminder>();
    with_level.insert = fmt::format(
        "INSERT INTO payment_reminder ({}, level) VALUES (:id, :org, :invoice_id, :job_id, :case_document_id, :data, "
        ":version, :created_at, :updated_at, :created_by, :updated_by, :archived_at, :level)",
        with_level.columns);
    return with_level;
  }();
  store::RowValues values = store::row_values(reminder);
  values.add("level", std::string(reminder_level_key(reminder.data.level)));
  return store::insert_values(tx, sql, values);
}

Result<std::vector<PaymentReminder>> list_payment_reminders(store::Connection connection,
                                                            const Identifier& organization_id,
                                                            const Identifier& invoice_id) {
  static const std::string sql = fmt::format(
      "SELECT {} FROM payment_reminder WHERE organization_id = ?1 AND invoice_id = ?2 ORDER BY created_at, rowid",
      store::record_sql<PaymentReminder>().columns);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(invoice_id)));
  return store::read_all_records<PaymentReminder>(stmt, store::record_from_row<PaymentReminder>);
}

}  // namespace korvanta::core::payments
