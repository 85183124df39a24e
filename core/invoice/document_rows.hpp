// The rows of `issued_document` beyond the lookups by id: the one insert, the period list, the
// number check, the payments of a document, and the stored columns the integrity check compares.
// A document is written once; the table refuses every update and delete.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/payments/reminder_data.hpp"
#include "store/records/payment.hpp"
#include "store/rows/connection.hpp"
#include "store/transaction.hpp"

namespace korvanta::core::invoice {

// Writes the snapshot's canonical text afresh and refuses it, before any statement, with Storage
// "snapshot hash mismatch" when it does not hash to `snapshot_sha256`, and with Storage "version
// overflow" when the configuration version does not fit the column. The copied columns (dates,
// currency, totals, configuration version, the recipient's name) come from the snapshot.
Result<void> insert_issued_document_row(store::Transaction& tx, const IssuedDocument& document);

// Whether the organization already holds a document of this number (either kind).
Result<bool> document_number_exists(store::Connection connection, const Identifier& organization_id,
                                    std::string_view document_number);

// The inputs of a document's balance as subqueries of a statement over `issued_document AS d`
// with the organization as ?1: the sum of its payments (reversals negative) and whether a
// cancellation names it. Both ride indexes by document; the sum reads no table row.
inline constexpr std::string_view kDocumentPaidSql =
    "(SELECT COALESCE(SUM(p.amount), 0) FROM payment AS p WHERE p.document_id = d.id AND p.organization_id = ?1)";
inline constexpr std::string_view kDocumentCancelledSql =
    "EXISTS (SELECT 1 FROM issued_document AS c WHERE c.corrects_document_id = d.id AND c.organization_id = ?1)";

// A listed document with what its list line needs of the other tables, gathered by the same
// statement; the rules that judge them stay with their owners.
struct ListedDocumentRow {
  IssuedDocument document{};
  Money paid = 0;
  bool cancelled = false;
  // The levels of the reminders issued on it, in no particular order.
  std::vector<payments::ReminderLevel> reminder_levels{};
};

// The documents issued from `from` to `to`, both included, by issue date, then number (as text).
Result<std::vector<ListedDocumentRow>> list_issued_documents(store::Connection connection,
                                                             const Identifier& organization_id, Date from, Date to);

// Every payment row of the document, reversals included, by the day received, then recording time.
Result<std::vector<store::Payment>> list_payments_of_document(store::Connection connection,
                                                              const Identifier& organization_id,
                                                              const Identifier& document_id);

// The stored snapshot text exactly as written, its hash and the gross total column; none without
// such a row.
struct StoredSnapshot {
  std::string text;
  std::string sha256;
  Money gross_total = 0;
};
Result<std::optional<StoredSnapshot>> find_stored_snapshot(store::Connection connection,
                                                           const Identifier& organization_id,
                                                           const Identifier& document_id);

}  // namespace korvanta::core::invoice
