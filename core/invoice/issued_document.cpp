/*
 * Puts an issued document into its table, after proving that its snapshot still matches the hash
 * it was given when built.
 */
#include "core/invoice/issued_document.hpp"

#include "base/sha256.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::invoice {

Result<void> insert_issued_document_row(store::Transaction& tx, const store::IssuedDocument& document) {
  const store::DocumentSnapshot& snapshot = document.snapshot;
  // Catches a snapshot that was altered between build_document_snapshot and the insert. Fields
  // outside the snapshot, such as draft_id and corrects_document_id, are not covered and may be
  // set in between.
  if (sha256_hex(serialize_document_snapshot(snapshot)) != document.snapshot_sha256) {
    return std::unexpected(CoreError::storage("snapshot hash mismatch"));
  }
  // The copies are read from the snapshot just verified, so the columns agree with the hashed
  // text. A new copied column should be filled from there as well.
  return store::insert_issued_document_row(tx, document,
                                           store::SnapshotCopies{.issue_date = snapshot.issue_date,
                                                                 .service_date = snapshot.service_date,
                                                                 .due_date = snapshot.due_date,
                                                                 .currency = snapshot.currency,
                                                                 .net_total = snapshot.totals.net,
                                                                 .tax_total = snapshot.totals.tax,
                                                                 .gross_total = snapshot.totals.gross,
                                                                 .config_version = snapshot.config_version,
                                                                 .recipient_name = snapshot.recipient.name});
}

}  // namespace korvanta::core::invoice
