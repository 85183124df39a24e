/*
 * Hands the snapshot to json_text and returns the resulting text unchanged.
 */
#include "core/invoice/snapshot.hpp"

#include "store/records/record_json.hpp"

namespace korvanta::core::invoice {

std::string serialize_document_snapshot(const store::DocumentSnapshot& snapshot) { return json_text(snapshot); }

}  // namespace korvanta::core::invoice
