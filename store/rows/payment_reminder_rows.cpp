/*
 * Stores sent payment reminders and lists those of an invoice, using the generic record mapping
 * plus one extra column for the level.
 */
#include "store/rows/payment_reminder_rows.hpp"

#include <string>

#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::store {

Result<void> insert_payment_reminder_row(Transaction& tx, const PaymentReminder& reminder) {
  // Built on the first call and then reused. The extra column named here and the value added below
  // belong together: one without the other would leave columns and values out of step.
  static const RecordSql sql = record_sql_with_columns<PaymentReminder>("level");
  RowValues values = row_values(reminder);
  values.add("level", std::string(key_of(reminder.data.level)));
  return insert_values(tx, sql, values);
}

Result<std::vector<PaymentReminder>> list_payment_reminders(Connection connection, const Identifier& organization_id,
                                                            const Identifier& invoice_id) {
  static const std::string sql = "SELECT " + record_sql<PaymentReminder>().columns +
                                 " FROM payment_reminder WHERE organization_id = ?1 AND invoice_id = ?2"
                                 " ORDER BY created_at, rowid";
  return read_records_of<PaymentReminder>(connection, sql, record_from_row<PaymentReminder>, organization_id,
                                          invoice_id);
}

}  // namespace korvanta::store
