/*
 * Inserts issued documents and reads them, their payments and their stored snapshots back through
 * SQL. The insert first compares the snapshot with its hash, then copies selected values into
 * columns of their own, which the period list filters and sorts by. Each query is limited to one
 * organization by a bound parameter, and failures travel to the caller through TRY.
 */
#include "core/invoice/document_rows.hpp"

#include <ranges>
#include <string_view>

#include <fmt/format.h>

#include "base/sha256.hpp"
#include "store/rows/payment_rows.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/versioned_row.hpp"

namespace korvanta::core::invoice {

Result<void> insert_issued_document_row(store::Transaction& tx, const IssuedDocument& document) {
  // These nine column names come on top of the record's own and have to match the names added to
  // the values below.
  static const store::RecordSql sql = store::record_sql_with_columns<IssuedDocument>(
      "issue_date, service_date, due_date, currency, net_total, tax_total, gross_total, config_version, "
      "recipient_name");
  const DocumentSnapshot& snapshot = document.snapshot;
  // Catches a snapshot that was changed after its hash was taken. This is the last chance to do
  // so, since the table refuses updates to a stored row.
  if (sha256_hex(serialize_document_snapshot(snapshot)) != document.snapshot_sha256) {
    return std::unexpected(CoreError::storage("snapshot hash mismatch"));
  }
  store::RowValues values = store::row_values(document);
  // The due date goes through the optional codec because a snapshot may have none.
  values.add("issue_date", fmt_date(snapshot.issue_date))
      .add("service_date", fmt_date(snapshot.service_date))
      .add("due_date", store::ColumnCodec<std::optional<Date>>::value(snapshot.due_date))
      .add("currency", snapshot.currency)
      .add("net_total", snapshot.totals.net)
      .add("tax_total", snapshot.totals.tax)
      .add("gross_total", snapshot.totals.gross)
      .add("config_version", TRY(store::version_column_value(snapshot.config_version)))
      .add("recipient_name", snapshot.recipient.name);
  return store::insert_values(tx, sql, values);
}

Result<bool> document_number_exists(store::Connection connection, const Identifier& organization_id,
                                    std::string_view document_number) {
  auto stmt = TRY(connection.prepare(
      "SELECT 1 FROM issued_document WHERE organization_id = ?1 AND document_number = ?2"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, document_number));
  // The result is whether a row came back; the selected 1 is never read.
  return stmt.step();
}

Result<std::vector<ListedDocumentRow>> list_issued_documents(store::Connection connection,
                                                             const Identifier& organization_id, Date from, Date to) {
  // The record's columns are named bare: the subqueries are the only other tables, and each
  // qualifies its own.
  static const std::string sql = fmt::format(
      "SELECT {}, {} AS paid, {} AS cancelled,"
      " (SELECT group_concat(r.level, ',') FROM payment_reminder AS r"
      " WHERE r.organization_id = ?1 AND r.invoice_id = d.id) AS reminder_levels"
      " FROM issued_document AS d WHERE d.organization_id = ?1 AND d.issue_date BETWEEN ?2 AND ?3"
      " ORDER BY d.issue_date, d.document_number",
      store::record_sql<IssuedDocument>().columns, kDocumentPaidSql, kDocumentCancelledSql);
  auto stmt = TRY(connection.prepare(sql));
  // Bound once, ?1 serves the outer query and all three subqueries, including the two shared
  // constants, which have that number written into them.
  TRY(stmt.bind(1, uuid_string(organization_id)));
  // Bound in the text form the insert stores, so BETWEEN compares like with like. A start after
  // the end matches nothing.
  TRY(stmt.bind(2, fmt_date(from)));
  TRY(stmt.bind(3, fmt_date(to)));
  return store::read_all_records<ListedDocumentRow>(stmt, [](const store::Row& row) -> store::ColumnResult<ListedDocumentRow> {
    ListedDocumentRow listed;
    listed.document = TRY(store::record_from_row<IssuedDocument>(row));
    // Never null: the subquery turns the missing sum of an unpaid document into 0.
    listed.paid = TRY(row.integer("paid"));
    listed.cancelled = TRY(row.integer("cancelled")) != 0;
    // group_concat over no reminders is null, which leaves the list of levels empty.
    if (auto levels = TRY(row.optional_text("reminder_levels"))) {
      // One part for each reminder, so a level issued twice appears twice.
      for (const auto key : std::views::split(std::string_view(*levels), ',')) {
        const std::string_view text(key.begin(), key.end());
        auto level = payments::parse_reminder_level(text);
        // An unknown level fails the row; skipping it would show fewer reminders than were issued.
        if (!level) {
          return std::unexpected(store::ColumnError::conversion(0, store::invalid_stored_value("level", text).message()));
        }
        listed.reminder_levels.push_back(*level);
      }
    }
    return listed;
  });
}

// The recording time decides the order of payments received on the same day.
Result<std::vector<store::Payment>> list_payments_of_document(store::Connection connection,
                                                              const Identifier& organization_id,
                                                              const Identifier& document_id) {
  static const std::string sql = fmt::format(
      "SELECT {} FROM payment WHERE organization_id = ?1 AND document_id = ?2 ORDER BY received_on, recorded_at",
      store::record_sql<store::Payment>().columns);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(document_id)));
  return store::read_all_records<store::Payment>(stmt, store::record_from_row<store::Payment>);
}

// The text is handed back unparsed because snapshot_intact hashes it byte for byte; parsing and
// rewriting it here would hide a changed blank.
Result<std::optional<StoredSnapshot>> find_stored_snapshot(store::Connection connection,
                                                           const Identifier& organization_id,
                                                           const Identifier& document_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT snapshot, snapshot_sha256, gross_total FROM issued_document WHERE id = ?1 AND organization_id = ?2"));
  // The document is ?1 and the organization ?2 here, the reverse of the other queries' numbering.
  // Swapped binds would find no row.
  TRY(stmt.bind(1, uuid_string(document_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  return store::read_first_record<StoredSnapshot>(stmt, [](const store::Row& row) -> store::ColumnResult<StoredSnapshot> {
    StoredSnapshot stored;
    stored.text = TRY(row.text("snapshot"));
    stored.sha256 = TRY(row.text("snapshot_sha256"));
    // Read from its own column, so the integrity check can compare it with the total inside the
    // snapshot and notice when only one has changed.
    stored.gross_total = TRY(row.integer("gross_total"));
    return stored;
  });
}

}  // namespace korvanta::core::invoice
