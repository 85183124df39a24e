/*
 * Stores each accounting export as one row plus one row per exported record, and answers questions
 * about that history. An insert writes the export first and then its items, which carry the
 * export's id; both statements run on the caller's connection, and no transaction is opened here.
 * The lookups filter by organization and read the manifest or the file's bytes without touching
 * the items, except the search for previous exports, which goes through the items.
 */
#include "store/rows/accounting_export_rows.hpp"

#include <cstddef>

#include "base/json.hpp"
#include "store/column_json.hpp"
#include "store/records/export_manifest_json.hpp"
#include "store/rows/record_query.hpp"

namespace korvanta::store {

Result<void> insert_accounting_export(Connection connection, const ExportRow& row, std::span<const ExportItem> items) {
  auto stmt = TRY(connection.prepare(
      "INSERT INTO accounting_export (id, organization_id, provider, period_from, period_to, manifest, file_name, "
      "content, content_sha256, created_at, created_by, device_id) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
  const std::string export_id = uuid_string(row.id);
  TRY(stmt.bind(1, export_id));
  TRY(stmt.bind(2, uuid_string(row.organization_id)));
  TRY(stmt.bind(3, row.provider));
  TRY(stmt.bind(4, fmt_date(row.period_from)));
  TRY(stmt.bind(5, fmt_date(row.period_to)));
  TRY(stmt.bind(6, row.manifest));
  TRY(stmt.bind(7, row.file_name));
  // Bound as a view of the raw bytes, so the file is stored as a BLOB with no text conversion.
  TRY(stmt.bind_blob(8, std::as_bytes(std::span(row.content.data(), row.content.size()))));
  TRY(stmt.bind(9, row.content_sha256));
  TRY(stmt.bind(10, fmt_timestamp(row.created_at)));
  TRY(stmt.bind(11, uuid_string(row.created_by)));
  TRY(stmt.bind(12, uuid_string(row.device_id)));
  TRY(stmt.run());

  // One statement for all items, in their order, handed over as one JSON array of
  // [type, id, reference] written directly: an export holds a row's worth of them.
  std::string values = "[";
  for (const ExportItem& item : items) {
    // The text starts as "[", so a length above 1 means an element is already there. Two items
    // give [["t","a","r1"],["t","b","r2"]]; no items give [], from which the insert below adds no
    // rows and still succeeds.
    if (values.size() > 1) values += ',';
    values += '[';
    values += json_string_text(item.source_type);
    values += ',';
    values += json_string_text(item.source_id);
    values += ',';
    values += json_string_text(item.reference);
    values += ']';
  }
  values += ']';
  // json_each yields one row per inner array, with its index as key; ->> 0, 1 and 2 take out type,
  // id and reference as SQL text. Ordering by key keeps the caller's order, and the statement
  // needs two parameters however many items there are.
  auto insert_items = TRY(connection.prepare(
      "INSERT INTO accounting_export_item (export_id, source_type, source_id, reference) "
      "SELECT ?1, value ->> 0, value ->> 1, value ->> 2 FROM json_each(?2) ORDER BY key"));
  TRY(insert_items.bind(1, export_id));
  TRY(insert_items.bind(2, values));
  return insert_items.run();
}

Result<std::vector<PreviousExport>> find_previous_exports(Connection connection, const Identifier& organization_id,
                                                          std::string_view provider,
                                                          std::span<const std::string> source_ids) {
  // Written straight into the text: an export of a busy month names ten thousand records.
  std::string ids = "[";
  for (const auto& id : source_ids) {
    if (ids.size() > 1) ids.push_back(',');
    append_json_string(ids, id);
  }
  ids.push_back(']');
  // The ids travel as one JSON parameter, so their number does not change the SQL. EXISTS keeps an
  // export that holds three of the ids to one result row, where a join would repeat it. An empty
  // id list matches nothing.
  auto stmt = TRY(connection.prepare(
      "SELECT e.id, e.created_at, e.file_name FROM accounting_export e "
      "WHERE e.organization_id = ?1 AND e.provider = ?2 AND EXISTS ("
      "SELECT 1 FROM accounting_export_item i WHERE i.export_id = e.id "
      "AND i.source_id IN (SELECT value FROM json_each(?3))) "
      "ORDER BY e.created_at, e.id"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, provider));
  TRY(stmt.bind(3, ids));
  return read_all_records<PreviousExport>(stmt, [](const Row& row) -> ColumnResult<PreviousExport> {
    return PreviousExport{TRY(id_column(row, "id")), TRY(timestamp_column(row, "created_at")),
                          TRY(row.text("file_name"))};
  });
}

Result<std::vector<ExportManifest>> list_export_manifests(Connection connection, const Identifier& organization_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT manifest FROM accounting_export WHERE organization_id = ?1 ORDER BY created_at DESC, id DESC"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  return read_all_records<ExportManifest>(stmt, [](const Row& row) -> ColumnResult<ExportManifest> {
    return json_document_column<ExportManifest>(row, "manifest");
  });
}

Result<std::string> load_export_content(Connection connection, const Identifier& organization_id,
                                        const Identifier& export_id) {
  auto stmt = TRY(connection.prepare("SELECT content FROM accounting_export WHERE organization_id = ?1 AND id = ?2"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(export_id)));
  // An id that belongs to another organization finds no row either, so it gets the same NotFound
  // as an unknown id.
  if (!TRY(stmt.step())) return std::unexpected(CoreError::not_found("accounting_export", uuid_string(export_id)));
  auto content = Row(stmt).blob("content");
  // A column error is turned into a CoreError before it leaves this function.
  if (!content) return std::unexpected(CoreError(std::move(content).error()));
  return std::move(*content);
}

}  // namespace korvanta::store
