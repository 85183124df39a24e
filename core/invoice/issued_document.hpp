// The stored issued document: an invoice or a cancellation with its frozen snapshot, written once
// and never changed. Every later reader (payments, reminders, the billing status) takes the
// document's content from the snapshot, never from the current customer or configuration.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/timestamp.hpp"
#include "core/invoice/snapshot.hpp"
#include "store/column.hpp"
#include "store/rows/connection.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::invoice {

struct IssuedDocument {
  Identifier id{};
  Identifier organization_id{};
  DocumentKind kind = DocumentKind::invoice;
  std::string document_number{};
  Identifier customer_id{};
  std::optional<Identifier> job_id{};
  std::optional<Identifier> draft_id{};
  std::optional<Identifier> corrects_document_id{};  // a cancellation's invoice
  DocumentSnapshot snapshot{};
  std::string snapshot_sha256{};
  Timestamp issued_at{};
  Identifier issued_by{};
  Identifier device_id{};
  friend bool operator==(const IssuedDocument&, const IssuedDocument&) = default;
};

// The text form: the thirteen keys in declared order, absent ids as null, the snapshot nested as
// its canonical text byte for byte. It is the answer of issuing and cancelling, the stored result
// of both, and the `document` of the detail. `Json(...)` of it is the value form of the change
// payload, keys sorted at every depth.
void to_json(OrderedJson& json, const IssuedDocument& document);
std::string serialize_issued_document(const IssuedDocument& document);
// Keys in any order (unknown ones skipped), or the array of the thirteen values; `job_id`,
// `draft_id` and `corrects_document_id` may be missing or null.
JsonResult<IssuedDocument> read_issued_document(JsonReader& in);
JsonResult<IssuedDocument> parse_issued_document(std::string_view text);

// The thirteen record columns; the copies of snapshot values beside them are the database's.
inline constexpr std::string_view kIssuedDocumentColumns =
    "id, organization_id, kind, document_number, customer_id, job_id, draft_id, corrects_document_id, snapshot, "
    "snapshot_sha256, issued_at, issued_by, device_id";
store::ColumnResult<IssuedDocument> read_issued_document_row(const store::Row& row);

Result<std::optional<IssuedDocument>> find_issued_document(store::Connection connection,
                                                           const Identifier& organization_id,
                                                           const Identifier& document_id);
// NotFound "issued_document" when the organization has no such document.
Result<IssuedDocument> load_issued_document(store::Connection connection, const store::OperationContext& context,
                                            const Identifier& document_id);
// The cancellation that corrects the document, if any.
Result<std::optional<Identifier>> find_cancellation_of(store::Connection connection, const Identifier& organization_id,
                                                       const Identifier& document_id);
// The job's invoices that no cancellation corrects, by issue date, then number.
Result<std::vector<Identifier>> list_open_invoices_of_job(store::Connection connection,
                                                          const Identifier& organization_id, const Identifier& job_id);

}  // namespace korvanta::core::invoice

namespace korvanta {
template <>
struct JsonRead<core::invoice::IssuedDocument> {
  static JsonResult<core::invoice::IssuedDocument> read(JsonReader& in) {
    return core::invoice::read_issued_document(in);
  }
};
}  // namespace korvanta
