/*
 * Stores payment reminders and lists those of one invoice, oldest first, with SQL derived from the
 * record's field list.
 */
#include "core/payments/payment_reminder.hpp"

#include <vector>

#include <fmt/format.h>

namespace korvanta::core::payments {

Result<void> insert_payment_reminder_row(store::Transaction& tx, const PaymentReminder& reminder) {
  // The level sits inside the reminder's data and also gets a column of its own, so the statement
  // and the values must both name it. Being static, the statement is built only once.
  static const store::RecordSql sql = store::record_sql_with_columns<PaymentReminder>("level");
  store::RowValues values = store::row_values(reminder);
  values.add("level", std::string(reminder_level_key(reminder.data.level)));
  return store::insert_values(tx, sql, values);
}

Result<std::vector<PaymentReminder>> list_payment_reminders(store::Connection connection,
                                                            const Identifier& organization_id,
                                                            const Identifier& invoice_id) {
  // `rowid` settles the order of reminders created at the same instant.
  static const std::string sql = fmt::format(
      "SELECT {} FROM payment_reminder WHERE organization_id = ?1 AND invoice_id = ?2 ORDER BY created_at, rowid",
      store::record_sql<PaymentReminder>().columns);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(invoice_id)));
  return store::read_all_records<PaymentReminder>(stmt, store::record_from_row<PaymentReminder>);
}

}  // namespace korvanta::core::payments
