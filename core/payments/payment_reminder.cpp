#include "core/payments/payment_reminder.hpp"

#include <tuple>
#include <vector>

#include <fmt/format.h>

namespace korvanta::core::payments {

namespace {

// Each form's members in their written order: its writer and its reader both take the keys from
// here, so the two cannot drift apart.
constexpr std::tuple kReminderDataFields{
    store::data_field<&ReminderData::level>("level"),
    store::data_field<&ReminderData::reminder_date>("reminder_date"),
    store::data_field<&ReminderData::deadline>("deadline"),
    store::data_field<&ReminderData::invoice_number>("invoice_number"),
    store::data_field<&ReminderData::invoice_date>("invoice_date"),
    store::data_field<&ReminderData::invoice_due_date>("invoice_due_date"),
    store::data_field<&ReminderData::recipient_name>("recipient_name"),
    store::data_field<&ReminderData::invoice_gross>("invoice_gross"),
    store::data_field<&ReminderData::paid>("paid"),
    store::data_field<&ReminderData::outstanding>("outstanding"),
    store::data_field<&ReminderData::previous_fees>("previous_fees"),
    store::data_field<&ReminderData::fee>("fee"),
    store::data_field<&ReminderData::total>("total"),
    store::data_field<&ReminderData::text>("text"),
};

constexpr std::tuple kReminderRequestFields{
    store::data_field<&ReminderRequest::invoice_id>("invoice_id"),
    store::data_field<&ReminderRequest::level>("level"),
    store::data_field<&ReminderRequest::reminder_date>("reminder_date"),
    store::data_field<&ReminderRequest::deadline>("deadline"),
    store::data_field<&ReminderRequest::fee>("fee"),
    store::data_field<&ReminderRequest::text>("text"),
};

template <class T, class Fields>
void write_fields(OrderedJson& json, const T& value, const Fields& fields) {
  json = OrderedJson::object();
  std::apply([&](const auto&... field) { ((json[std::string(field.name)] = field.in(value)), ...); }, fields);
}

// Keys matched exactly, unknown ones skipped, or the array of the members in their order.
template <class T, class Fields>
JsonResult<T> read_fields(JsonReader& in, std::string_view name, const Fields& fields) {
  T value;
  std::vector<JsonField> list;
  std::apply([&](const auto&... field) { (list.push_back(json_field(field.name, field.in(value))), ...); }, fields);
  TRY(in.read_record({name}, list));
  return value;
}

}  // namespace

void to_json(OrderedJson& json, const ReminderData& data) { write_fields(json, data, kReminderDataFields); }

JsonResult<ReminderData> read_reminder_data(JsonReader& in) {
  return read_fields<ReminderData>(in, "ReminderData", kReminderDataFields);
}

void to_json(OrderedJson& json, const ReminderRequest& request) { write_fields(json, request, kReminderRequestFields); }

JsonResult<ReminderRequest> read_reminder_request(JsonReader& in) {
  return read_fields<ReminderRequest>(in, "ReminderRequest", kReminderRequestFields);
}

Result<void> insert_payment_reminder_row(store::Transaction& tx, const PaymentReminder& reminder) {
  static const store::RecordSql sql = store::record_sql_with_columns<PaymentReminder>("level");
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
