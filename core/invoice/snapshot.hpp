// The canonical text of an issued document's snapshot, the bytes its hash is taken of. The
// snapshot and the records it holds are the store's (store/records/document_snapshot.hpp);
// invoicing names them as its own.
#pragma once

#include <string>

#include "core/invoice/calculation.hpp"
#include "store/records/document_kind.hpp"
#include "store/records/document_snapshot.hpp"
#include "store/records/issuer_profile.hpp"

namespace korvanta::core::invoice {

// The kind is a column of the document's row as well as a member of its snapshot.
using store::DocumentKind;
using store::document_kind_key;
using store::kDocumentKindKeys;

using store::BankAccount;
using store::CorrectedDocument;
using store::DocumentSnapshot;
using store::IssuerProfile;
using store::kSnapshotSchemaVersion;
using store::Recipient;
using store::VehicleSnapshot;

// The canonical text; its hash is sha256_hex of exactly these bytes.
std::string serialize_document_snapshot(const DocumentSnapshot& snapshot);

}  // namespace korvanta::core::invoice
