/*
 * Answers questions about recorded payments: the reversal of a payment, the sum received for a
 * document, and the payments of a document or a period. Each query is limited to one organization,
 * and the record queries build their select from the payment's own column list, which
 * record_from_row reads back.
 */
#include "store/rows/payment_rows.hpp"

#include <string>

#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::store {

Result<std::optional<Payment>> find_reversal_of_payment(Connection connection, const Identifier& organization_id,
                                                        const Identifier& payment_id) {
  // The payment id is bound first here and the organization second, the reverse of the list
  // queries below.
  static const std::string sql = "SELECT " + record_sql<Payment>().columns +
                                 " FROM payment WHERE reverses_payment_id = ?1 AND organization_id = ?2";
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(payment_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  return read_first_record<Payment>(stmt, record_from_row<Payment>);
}

// Adds up positive amounts only: rows of 100, 50 and -50 give 150. SUM over no rows is NULL, which
// COALESCE turns into 0, so a document without payments yields 0 and not an error.
Result<Money> find_received_sum(Connection connection, const Identifier& organization_id,
                                const Identifier& document_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT COALESCE(SUM(amount), 0) AS received FROM payment"
      " WHERE document_id = ?1 AND organization_id = ?2 AND amount > 0"));
  TRY(stmt.bind(1, uuid_string(document_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  if (!TRY(stmt.step())) return std::unexpected(CoreError::storage("sum returned no row"));
  // Read by the alias given in the select, so the two names must match.
  return TRY(Row(stmt).integer("received"));
}

Result<std::vector<Payment>> list_payments_of_document(Connection connection, const Identifier& organization_id,
                                                       const Identifier& document_id) {
  static const std::string sql = "SELECT " + record_sql<Payment>().columns +
                                 " FROM payment WHERE organization_id = ?1 AND document_id = ?2"
                                 " ORDER BY received_on, recorded_at";
  return read_records_of<Payment>(connection, sql, record_from_row<Payment>, organization_id, document_id);
}

// BETWEEN includes both ends, so payments received on `from` or on `to` are listed. The statement
// sets no order; a caller that needs one has to sort.
Result<std::vector<Payment>> list_payments_in_period(Connection connection, const Identifier& organization_id,
                                                     Date from, Date to) {
  static const std::string sql = "SELECT " + record_sql<Payment>().columns +
                                 " FROM payment WHERE organization_id = ?1 AND received_on BETWEEN ?2 AND ?3";
  auto stmt = TRY(prepare_in_period(connection, sql, organization_id, from, to));
  return read_all_records<Payment>(stmt, record_from_row<Payment>);
}

}  // namespace korvanta::store
