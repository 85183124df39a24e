#include "store/rows/payment_rows.hpp"

#include <fmt/format.h>

#include <string>

#include "store/rows/record_query.hpp"

namespace korvanta::store {

namespace {

const std::string kSelectById =
    fmt::format("SELECT {} FROM payment WHERE id = ?1 AND organization_id = ?2", kPaymentColumns);
const std::string kSelectReversal =
    fmt::format("SELECT {} FROM payment WHERE reverses_payment_id = ?1 AND organization_id = ?2", kPaymentColumns);

Result<std::optional<Payment>> payment_by(Connection connection, const std::string& sql,
                                          const Identifier& organization_id, const Identifier& id) {
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  return read_first_record<Payment>(stmt, read_payment_row);
}

std::optional<std::string> optional_uuid(const std::optional<Identifier>& id) {
  if (!id) return std::nullopt;
  return uuid_string(*id);
}

}  // namespace

Result<void> insert_payment_row(Transaction& tx, const Payment& payment) {
  auto stmt = TRY(tx.prepare(
      "INSERT INTO payment (id, organization_id, document_id, amount, method, received_on, reference, note, "
      "reverses_payment_id, recorded_at, recorded_by, device_id) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
  TRY(stmt.bind(1, uuid_string(payment.id)));
  TRY(stmt.bind(2, uuid_string(payment.organization_id)));
  TRY(stmt.bind(3, uuid_string(payment.document_id)));
  TRY(stmt.bind(4, std::int64_t{payment.amount}));
  TRY(stmt.bind(5, key_of(payment.method)));
  TRY(stmt.bind(6, fmt_date(payment.received_on)));
  TRY(stmt.bind(7, payment.reference));
  TRY(stmt.bind(8, payment.note));
  TRY(stmt.bind(9, optional_uuid(payment.reverses_payment_id)));
  TRY(stmt.bind(10, fmt_timestamp(payment.recorded_at)));
  TRY(stmt.bind(11, uuid_string(payment.recorded_by)));
  TRY(stmt.bind(12, uuid_string(payment.device_id)));
  return stmt.run();
}

Result<std::optional<Payment>> find_payment(Connection connection, const Identifier& organization_id,
                                            const Identifier& payment_id) {
  return payment_by(connection, kSelectById, organization_id, payment_id);
}

Result<std::optional<Payment>> find_reversal_of_payment(Connection connection, const Identifier& organization_id,
                                                        const Identifier& payment_id) {
  return payment_by(connection, kSelectReversal, organization_id, payment_id);
}

Result<Money> sum_payments_of_document(Connection connection, const Identifier& organization_id,
                                       const Identifier& document_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT COALESCE(SUM(amount), 0) FROM payment WHERE document_id = ?1 AND organization_id = ?2"));
  TRY(stmt.bind(1, uuid_string(document_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  if (!TRY(stmt.step())) return std::unexpected(CoreError::storage("sum returned no row"));
  return Money{stmt.column_int64(0)};
}

ColumnResult<Payment> read_payment_row(const Row& row) {
  Payment payment;
  payment.id = TRY(id_column(row, "id"));
  payment.organization_id = TRY(id_column(row, "organization_id"));
  payment.document_id = TRY(id_column(row, "document_id"));
  payment.amount = TRY(row.integer("amount"));
  payment.method = TRY(enum_column(row, "method", parse_payment_method));
  payment.received_on = TRY(date_column(row, "received_on"));
  payment.reference = TRY(row.optional_text("reference"));
  payment.note = TRY(row.optional_text("note"));
  payment.reverses_payment_id = TRY(optional_id_column(row, "reverses_payment_id"));
  payment.recorded_at = TRY(timestamp_column(row, "recorded_at"));
  payment.recorded_by = TRY(id_column(row, "recorded_by"));
  payment.device_id = TRY(id_column(row, "device_id"));
  return payment;
}

}  // namespace korvanta::store
