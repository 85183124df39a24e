#include "core/invoice/snapshot.hpp"

namespace korvanta::core::invoice {

std::string serialize_document_snapshot(const DocumentSnapshot& snapshot) {
  std::string text;
  append_json(text, snapshot);
  return text;
}

}  // namespace korvanta::core::invoice
