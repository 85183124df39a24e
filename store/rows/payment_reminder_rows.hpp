// The rows of `payment_reminder`. A sent reminder is a fact: inserted once and never updated or
// deleted (the table refuses both). Beside the record's own columns the row keeps the level of its
// letter in `level`, for the table's uniqueness of one reminder per invoice and level and for the
// document list, which takes the levels sent beside each invoice (store/queries/issued_documents.hpp);
// the record never reads it back. The domain names the record, on the table's field list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/field_table.hpp"
#include "store/rows/connection.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// The reminders of one invoice in `columns`, oldest first, then in the order they were written.
std::string payment_reminders_of_invoice_sql(std::string_view columns);

// `level`: the key of the letter's level.
template <FieldRecord Reminder>
Result<void> insert_payment_reminder_row(Transaction& tx, const Reminder& reminder, std::string_view level) {
  static const RecordSql sql = record_sql_with_columns<Reminder>("level");
  RowValues values = row_values(reminder);
  values.add("level", std::string(level));
  return insert_values(tx, sql, values);
}

template <FieldRecord Reminder>
Result<std::vector<Reminder>> list_payment_reminders(Connection connection, const Identifier& organization_id,
                                                     const Identifier& invoice_id) {
  static const std::string sql = payment_reminders_of_invoice_sql(record_sql<Reminder>().columns);
  return read_records_of<Reminder>(connection, sql, record_from_row<Reminder>, organization_id, invoice_id);
}

}  // namespace korvanta::store
