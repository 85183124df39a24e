// Writing an issued document: its snapshot's hash checked against the canonical text, and the
// copies the table keeps beside the record taken from the snapshot. The stored record is the
// store's (store/records/issued_document.hpp); invoicing names it as its own.
#pragma once

#include "base/error.hpp"
#include "core/invoice/snapshot.hpp"
#include "store/records/issued_document.hpp"
#include "store/transaction.hpp"

namespace korvanta::core::invoice {

// Writes the snapshot's canonical text afresh and refuses it, before any statement, with Storage
// "snapshot hash mismatch" when it does not hash to `snapshot_sha256`, and with Storage "version
// overflow" when the configuration version does not fit the column. The copied columns (dates,
// currency, totals, configuration version, the recipient's name) come from the snapshot.
Result<void> insert_issued_document_row(store::Transaction& tx, const store::IssuedDocument& document);

}  // namespace korvanta::core::invoice
