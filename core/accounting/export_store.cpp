/*
 * Holds the SQL for accounting exports: the documents and payments of a period, a single document,
 * earlier exports, and the exports themselves. Apart from load_export_content, the readers prepare
 * a statement, bind the organization first and hand it to all_rows with a function for one row; a
 * row that cannot be read ends the whole call. insert_accounting_export fills two tables, which
 * find_previous_exports links by export id to see which exports hold a given source. The manifest
 * is kept as text and the file as a blob, each read back by its own function.
 */
#include "core/accounting/export_store.hpp"

#include <algorithm>
#include <cstddef>

#include <fmt/format.h>

#include "core/services/helpers.hpp"
#include "store/column.hpp"
#include "store/rows/payment_rows.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core::accounting {

namespace {

constexpr std::string_view document_columns = "SELECT id, kind, document_number, snapshot FROM issued_document ";

store::ColumnResult<ExportDocument> read_document_row(const store::Row& row) {
  ExportDocument document;
  document.id = TRY(store::id_column(row, "id"));
  // An unknown text gives nullopt instead of falling back to one of the two kinds, so it cannot
  // pass as an invoice.
  document.kind = TRY(store::enum_column(row, "kind", [](std::string_view text) -> std::optional<invoice::DocumentKind> {
    if (text == "invoice") return invoice::DocumentKind::invoice;
    if (text == "cancellation") return invoice::DocumentKind::cancellation;
    return std::nullopt;
  }));
  document.document_number = TRY(row.text("document_number"));
  // Read where SQLite holds it: the JSON reader checks the UTF-8 of every string itself, so a
  // period's snapshots are neither copied nor checked twice. Anything but a text takes the checked
  // way, which names the fault.
  const int snapshot = TRY(row.index("snapshot"));
  if (row.storage(snapshot) != store::StorageClass::Text) {
    document.snapshot = TRY(store::json_document_column<invoice::DocumentSnapshot>(row, "snapshot"));
    return document;
  }
  // The text belongs to the statement and is valid only until its next step, so parsing must
  // finish here, before all_rows moves on.
  auto parsed = from_json_text<invoice::DocumentSnapshot>(row.statement().column_text(snapshot));
  if (!parsed) return std::unexpected(store::ColumnError::conversion(0, parsed.error().text()));
  document.snapshot = std::move(*parsed);
  return document;
}

// Every row of the statement read by `read`; a row that does not read is the storage error.
// `expected` rows are made room for at once: a period's documents are large, and moving them on
// every growth of the list costs more than reading them.
template <class T, class Read>
Result<std::vector<T>> all_rows(store::Statement& stmt, Read&& read, std::size_t expected = 0) {
  std::vector<T> rows;
  rows.reserve(expected);
  while (TRY(stmt.step())) {
    store::Row row(stmt);
    auto value = read(row);
    if (!value) return std::unexpected(CoreError(std::move(value).error()));
    rows.push_back(std::move(*value));
  }
  return rows;
}

}  // namespace

Result<std::vector<ExportDocument>> list_issued_documents_in_period(store::Connection connection,
                                                                    const Identifier& organization_id, Date from,
                                                                    Date to) {
  // Shared by the count and the select so that both cover the same rows. BETWEEN includes both
  // ends: a period from 1 to 31 March takes in both of those days.
  constexpr std::string_view in_period = "WHERE organization_id = ?1 AND issue_date BETWEEN ?2 AND ?3 ";
  auto bind_period = [&](store::Statement& stmt) -> Result<void> {
    TRY(stmt.bind(1, uuid_string(organization_id)));
    TRY(stmt.bind(2, fmt_date(from)));
    return stmt.bind(3, fmt_date(to));
  };
  auto count = TRY(connection.prepare("SELECT count(*) FROM issued_document " + std::string(in_period)));
  TRY(bind_period(count));
  // count(*) without grouping gives exactly one row, so the result of the step needs no test.
  TRY(count.step());
  // Used only to reserve room, so a wrong count would cost time, not rows. The clamp keeps a
  // negative number from becoming a huge size in the cast.
  const auto expected = static_cast<std::size_t>(std::max<std::int64_t>(0, count.column_int64(0)));

  auto stmt = TRY(connection.prepare(std::string(document_columns) + std::string(in_period) +
                                     "ORDER BY issue_date, document_number"));
  TRY(bind_period(stmt));
  return all_rows<ExportDocument>(stmt, read_document_row, expected);
}

Result<std::vector<store::Payment>> list_payments_in_period(store::Connection connection,
                                                            const Identifier& organization_id, Date from, Date to) {
  // Built on the first call and reused. There is no ORDER BY, so callers must not rely on the
  // order; accounting_rows sorts payments itself.
  static const std::string sql = "SELECT " + store::record_sql<store::Payment>().columns +
                                 " FROM payment WHERE organization_id = ?1 AND received_on BETWEEN ?2 AND ?3";
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, fmt_date(from)));
  TRY(stmt.bind(3, fmt_date(to)));
  return all_rows<store::Payment>(stmt, store::record_from_row<store::Payment>);
}

Result<std::optional<ExportDocument>> find_issued_document(store::Connection connection,
                                                           const Identifier& organization_id, const Identifier& id) {
  auto stmt = TRY(connection.prepare(std::string(document_columns) + "WHERE organization_id = ?1 AND id = ?2"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(id)));
  auto rows = TRY(all_rows<ExportDocument>(stmt, read_document_row));
  // No match is an answer here, not an error, unlike in load_export_content.
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

// Finds this provider's exports that already hold at least one of the sources. The ids travel as
// one JSON array, so the statement has three parameters however many ids there are; an empty list
// becomes [] and matches nothing. EXISTS gives an export once even if it shares three of the ids.
// Only source_id is compared, not the source type.
Result<std::vector<PreviousExport>> find_previous_exports(store::Connection connection,
                                                          const Identifier& organization_id,
                                                          std::string_view provider,
                                                          std::span<const std::string> source_ids) {
  Json ids = Json::array();
  for (const auto& id : source_ids) ids.push_back(id);
  auto stmt = TRY(connection.prepare(
      "SELECT e.id, e.created_at, e.file_name FROM accounting_export e "
      "WHERE e.organization_id = ?1 AND e.provider = ?2 AND EXISTS ("
      "SELECT 1 FROM accounting_export_item i WHERE i.export_id = e.id "
      "AND i.source_id IN (SELECT value FROM json_each(?3))) "
      "ORDER BY e.created_at, e.id"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, provider));
  TRY(stmt.bind(3, to_compact_text(ids)));
  return all_rows<PreviousExport>(stmt, [](const store::Row& row) -> store::ColumnResult<PreviousExport> {
    return PreviousExport{TRY(store::id_column(row, "id")), TRY(store::timestamp_column(row, "created_at")),
                          TRY(row.text("file_name"))};
  });
}

// Writes the export row first, then the items that refer to it by export_id. These are separate
// statements, so the caller needs a transaction around them: when the second fails, the first has
// already run. manifest_text has to be the text of this same manifest, since the other columns are
// filled from the manifest.
Result<void> insert_accounting_export(store::Connection connection, const ExportManifest& manifest,
                                      std::string_view manifest_text, std::string_view content) {
  auto stmt = TRY(connection.prepare(
      "INSERT INTO accounting_export (id, organization_id, provider, period_from, period_to, manifest, file_name, "
      "content, content_sha256, created_at, created_by, device_id) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
  const std::string export_id = uuid_string(manifest.id);
  TRY(stmt.bind(1, export_id));
  TRY(stmt.bind(2, uuid_string(manifest.organization_id)));
  TRY(stmt.bind(3, manifest.provider));
  TRY(stmt.bind(4, fmt_date(manifest.request.period_from)));
  TRY(stmt.bind(5, fmt_date(manifest.request.period_to)));
  TRY(stmt.bind(6, manifest_text));
  TRY(stmt.bind(7, manifest.file_name));
  // Bound as a blob, so the file is stored as bytes, its byte order mark included.
  TRY(stmt.bind_blob(8, std::as_bytes(std::span(content.data(), content.size()))));
  TRY(stmt.bind(9, manifest.content_sha256));
  TRY(stmt.bind(10, fmt_timestamp(manifest.created_at)));
  TRY(stmt.bind(11, uuid_string(manifest.created_by)));
  TRY(stmt.bind(12, uuid_string(manifest.device_id)));
  TRY(stmt.run());

  // One statement for all items, in the order of the sources, handed over as one JSON array of
  // [type, id, reference] written directly: an export holds a row's worth of them.
  std::string items = "[";
  for (const auto& source : manifest.sources) {
    // Length 1 means only the opening bracket is there, so the comma goes before each element but
    // the first; without sources the text ends as [].
    if (items.size() > 1) items += ',';
    items += "[\"";
    // The key is put between quotes unescaped, so the keys must not contain quotes or backslashes.
    // The other two values get their quotes from json_string_text.
    items += kSourceTypeKeys[static_cast<std::size_t>(source.source_type)];
    items += "\",";
    items += json_string_text(source.source_id);
    items += ',';
    items += json_string_text(source.reference);
    items += ']';
  }
  items += ']';
  // json_each yields one row per element with its index as key, so ORDER BY key inserts in source
  // order; ->> takes the parts as plain values without JSON quotes. An empty array inserts
  // nothing.
  auto insert_items = TRY(connection.prepare(
      "INSERT INTO accounting_export_item (export_id, source_type, source_id, reference) "
      "SELECT ?1, value ->> 0, value ->> 1, value ->> 2 FROM json_each(?2) ORDER BY key"));
  TRY(insert_items.bind(1, export_id));
  TRY(insert_items.bind(2, items));
  TRY(insert_items.run());
  return {};
}

Result<std::vector<ExportManifest>> list_export_manifests(store::Connection connection,
                                                          const Identifier& organization_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT manifest FROM accounting_export WHERE organization_id = ?1 ORDER BY created_at DESC, id DESC"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  // A manifest that does not parse fails the whole list; it is not skipped.
  return all_rows<ExportManifest>(stmt, [](const store::Row& row) -> store::ColumnResult<ExportManifest> {
    auto text = TRY(row.text("manifest"));
    auto manifest = from_json_text<ExportManifest>(text);
    if (!manifest) return std::unexpected(store::ColumnError::conversion(0, manifest.error().text()));
    return std::move(*manifest);
  });
}

Result<std::string> load_export_content(store::Connection connection, const Identifier& organization_id,
                                        const Identifier& export_id) {
  auto stmt = TRY(connection.prepare("SELECT content FROM accounting_export WHERE organization_id = ?1 AND id = ?2"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(export_id)));
  // An export of another organization gets the same answer as an unknown id.
  if (!TRY(stmt.step())) return std::unexpected(not_found_error("accounting_export", export_id));
  store::Row row(stmt);
  auto content = row.blob("content");
  if (!content) return std::unexpected(CoreError(std::move(content).error()));
  return std::move(*content);
}

}  // namespace korvanta::core::accounting
