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

// The canonical text; its hash is sha256_hex of exactly these bytes.
std::string serialize_document_snapshot(const store::DocumentSnapshot& snapshot);

}  // namespace korvanta::core::invoice
