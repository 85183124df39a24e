#include "core/invoice/document_rows.hpp"

#include <ranges>
#include <string_view>

#include <fmt/format.h>

#include "base/sha256.hpp"
#include "store/rows/payment_rows.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/versioned_row.hpp"

namespace korvanta::core::invoice {

namespace {

constexpr std::string_view kInsert =
    "INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, due_date, "
    "customer_id, job_id, draft_id, corrects_document_id, currency, net_total, tax_total, gross_total, snapshot, "
    "snapshot_sha256, config_version, issued_at, issued_by, device_id, recipient_name) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22)";

std::optional<std::string> optional_id_text(const std::optional<Identifier>& id) {
  if (!id) return std::nullopt;
  return uuid_string(*id);
}

std::optional<std::string> optional_date_text(const std::optional<Date>& date) {
  if (!date) return std::nullopt;
  return fmt_date(*date);
}

}  // namespace

Result<void> insert_issued_document_row(store::Transaction& tx, const IssuedDocument& document) {
  const DocumentSnapshot& snapshot = document.snapshot;
  const std::string text = serialize_document_snapshot(snapshot);
  if (sha256_hex(text) != document.snapshot_sha256) {
    return std::unexpected(CoreError::storage("snapshot hash mismatch"));
  }
  const std::int64_t config_version = TRY(store::version_column_value(snapshot.config_version));
  auto stmt = TRY(tx.prepare(kInsert));
  TRY(stmt.bind(1, uuid_string(document.id)));
  TRY(stmt.bind(2, uuid_string(document.organization_id)));
  TRY(stmt.bind(3, document_kind_key(document.kind)));
  TRY(stmt.bind(4, document.document_number));
  TRY(stmt.bind(5, fmt_date(snapshot.issue_date)));
  TRY(stmt.bind(6, fmt_date(snapshot.service_date)));
  TRY(stmt.bind(7, optional_date_text(snapshot.due_date)));
  TRY(stmt.bind(8, uuid_string(document.customer_id)));
  TRY(stmt.bind(9, optional_id_text(document.job_id)));
  TRY(stmt.bind(10, optional_id_text(document.draft_id)));
  TRY(stmt.bind(11, optional_id_text(document.corrects_document_id)));
  TRY(stmt.bind(12, snapshot.currency));
  TRY(stmt.bind(13, static_cast<std::int64_t>(snapshot.totals.net)));
  TRY(stmt.bind(14, static_cast<std::int64_t>(snapshot.totals.tax)));
  TRY(stmt.bind(15, static_cast<std::int64_t>(snapshot.totals.gross)));
  TRY(stmt.bind(16, text));
  TRY(stmt.bind(17, document.snapshot_sha256));
  TRY(stmt.bind(18, config_version));
  TRY(stmt.bind(19, fmt_timestamp(document.issued_at)));
  TRY(stmt.bind(20, uuid_string(document.issued_by)));
  TRY(stmt.bind(21, uuid_string(document.device_id)));
  TRY(stmt.bind(22, snapshot.recipient.name));
  return stmt.run();
}

Result<bool> document_number_exists(store::Connection connection, const Identifier& organization_id,
                                    std::string_view document_number) {
  auto stmt = TRY(connection.prepare(
      "SELECT 1 FROM issued_document WHERE organization_id = ?1 AND document_number = ?2"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, document_number));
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
      kIssuedDocumentColumns, kDocumentPaidSql, kDocumentCancelledSql);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, fmt_date(from)));
  TRY(stmt.bind(3, fmt_date(to)));
  return store::read_all_records<ListedDocumentRow>(stmt, [](const store::Row& row) -> store::ColumnResult<ListedDocumentRow> {
    ListedDocumentRow listed;
    listed.document = TRY(read_issued_document_row(row));
    listed.paid = TRY(row.integer("paid"));
    listed.cancelled = TRY(row.integer("cancelled")) != 0;
    if (auto levels = TRY(row.optional_text("reminder_levels"))) {
      for (const auto key : std::views::split(std::string_view(*levels), ',')) {
        const std::string_view text(key.begin(), key.end());
        auto level = payments::parse_reminder_level(text);
        if (!level) {
          return std::unexpected(store::ColumnError::conversion(0, store::invalid_stored_value("level", text).message()));
        }
        listed.reminder_levels.push_back(*level);
      }
    }
    return listed;
  });
}

Result<std::vector<store::Payment>> list_payments_of_document(store::Connection connection,
                                                              const Identifier& organization_id,
                                                              const Identifier& document_id) {
  static const std::string sql = fmt::format(
      "SELECT {} FROM payment WHERE organization_id = ?1 AND document_id = ?2 ORDER BY received_on, recorded_at",
      store::kPaymentColumns);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(document_id)));
  return store::read_all_records<store::Payment>(stmt, store::read_payment_row);
}

Result<std::optional<StoredSnapshot>> find_stored_snapshot(store::Connection connection,
                                                           const Identifier& organization_id,
                                                           const Identifier& document_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT snapshot, snapshot_sha256, gross_total FROM issued_document WHERE id = ?1 AND organization_id = ?2"));
  TRY(stmt.bind(1, uuid_string(document_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  return store::read_first_record<StoredSnapshot>(stmt, [](const store::Row& row) -> store::ColumnResult<StoredSnapshot> {
    StoredSnapshot stored;
    stored.text = TRY(row.text("snapshot"));
    stored.sha256 = TRY(row.text("snapshot_sha256"));
    stored.gross_total = TRY(row.integer("gross_total"));
    return stored;
  });
}

}  // namespace korvanta::core::invoice
