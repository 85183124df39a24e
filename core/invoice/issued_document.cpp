#include "core/invoice/issued_document.hpp"

#include <fmt/format.h>

#include <utility>

#include "core/services/helpers.hpp"
#include "store/rows/record_query.hpp"

namespace korvanta::core::invoice {

namespace {

std::optional<DocumentKind> parse_document_kind(std::string_view text) {
  for (std::size_t i = 0; i < kDocumentKindKeys.size(); ++i) {
    if (kDocumentKindKeys[i] == text) return static_cast<DocumentKind>(i);
  }
  return std::nullopt;
}

}  // namespace

void to_json(OrderedJson& json, const IssuedDocument& document) {
  json = OrderedJson::object();
  json["id"] = document.id;
  json["organization_id"] = document.organization_id;
  json["kind"] = document_kind_key(document.kind);
  json["document_number"] = document.document_number;
  json["customer_id"] = document.customer_id;
  json["job_id"] = document.job_id;
  json["draft_id"] = document.draft_id;
  json["corrects_document_id"] = document.corrects_document_id;
  json["snapshot"] = write_document_snapshot(document.snapshot);
  json["snapshot_sha256"] = document.snapshot_sha256;
  json["issued_at"] = document.issued_at;
  json["issued_by"] = document.issued_by;
  json["device_id"] = document.device_id;
}

std::string serialize_issued_document(const IssuedDocument& document) { return to_compact_text(OrderedJson(document)); }

JsonResult<IssuedDocument> read_issued_document(JsonReader& in) {
  IssuedDocument d;
  TRY(in.read_record({"IssuedDocument"}, {
                                             json_field("id", d.id),
                                             json_field("organization_id", d.organization_id),
                                             json_field("kind", d.kind),
                                             json_field("document_number", d.document_number),
                                             json_field("customer_id", d.customer_id),
                                             json_field("job_id", d.job_id),
                                             json_field("draft_id", d.draft_id),
                                             json_field("corrects_document_id", d.corrects_document_id),
                                             json_field("snapshot", d.snapshot),
                                             json_field("snapshot_sha256", d.snapshot_sha256),
                                             json_field("issued_at", d.issued_at),
                                             json_field("issued_by", d.issued_by),
                                             json_field("device_id", d.device_id),
                                         }));
  return d;
}

JsonResult<IssuedDocument> parse_issued_document(std::string_view text) {
  return from_json_text<IssuedDocument>(text, read_issued_document);
}

store::ColumnResult<IssuedDocument> read_issued_document_row(const store::Row& row) {
  IssuedDocument d;
  d.id = TRY(store::id_column(row, "id"));
  d.organization_id = TRY(store::id_column(row, "organization_id"));
  d.kind = TRY(store::enum_column(row, "kind", parse_document_kind));
  d.document_number = TRY(row.text("document_number"));
  d.customer_id = TRY(store::id_column(row, "customer_id"));
  d.job_id = TRY(store::optional_id_column(row, "job_id"));
  d.draft_id = TRY(store::optional_id_column(row, "draft_id"));
  d.corrects_document_id = TRY(store::optional_id_column(row, "corrects_document_id"));
  d.snapshot = TRY(store::json_document_column<DocumentSnapshot>(row, "snapshot", read_document_snapshot));
  d.snapshot_sha256 = TRY(row.text("snapshot_sha256"));
  d.issued_at = TRY(store::timestamp_column(row, "issued_at"));
  d.issued_by = TRY(store::id_column(row, "issued_by"));
  d.device_id = TRY(store::id_column(row, "device_id"));
  return d;
}

Result<std::optional<IssuedDocument>> find_issued_document(store::Connection connection,
                                                           const Identifier& organization_id,
                                                           const Identifier& document_id) {
  static const std::string sql = fmt::format(
      "SELECT {} FROM issued_document WHERE id = ?1 AND organization_id = ?2", kIssuedDocumentColumns);
  auto stmt = TRY(connection.prepare(sql));
  TRY(stmt.bind(1, uuid_string(document_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  return store::read_first_record<IssuedDocument>(stmt, read_issued_document_row);
}

Result<IssuedDocument> load_issued_document(store::Connection connection, const store::OperationContext& context,
                                            const Identifier& document_id) {
  auto found = TRY(find_issued_document(connection, context.organization_id, document_id));
  if (!found) return std::unexpected(not_found_error("issued_document", document_id));
  return std::move(*found);
}

Result<std::optional<Identifier>> find_cancellation_of(store::Connection connection, const Identifier& organization_id,
                                                       const Identifier& document_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT id FROM issued_document WHERE corrects_document_id = ?1 AND organization_id = ?2"));
  TRY(stmt.bind(1, uuid_string(document_id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  if (!TRY(stmt.step())) return std::nullopt;
  return TRY(store::id_column(store::Row(stmt), "id"));
}

Result<std::vector<Identifier>> list_open_invoices_of_job(store::Connection connection,
                                                          const Identifier& organization_id, const Identifier& job_id) {
  auto stmt = TRY(connection.prepare(
      "SELECT invoice.id FROM issued_document AS invoice "
      "WHERE invoice.organization_id = ?1 AND invoice.job_id = ?2 AND invoice.kind = 'invoice' "
      "AND NOT EXISTS (SELECT 1 FROM issued_document AS c WHERE c.corrects_document_id = invoice.id) "
      "ORDER BY invoice.issue_date, invoice.document_number"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, uuid_string(job_id)));
  std::vector<Identifier> ids;
  while (TRY(stmt.step())) ids.push_back(TRY(store::id_column(store::Row(stmt), "id")));
  return ids;
}

}  // namespace korvanta::core::invoice
