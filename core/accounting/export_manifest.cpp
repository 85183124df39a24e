/*
 * Hashes a configuration's compact ordered JSON, so reordering its declared fields would change
 * the hash.
 */
#include "core/accounting/export_manifest.hpp"

#include "base/sha256.hpp"

namespace korvanta::core::accounting {

std::string configuration_sha256(const store::ExportConfiguration& configuration) {
  return sha256_hex(to_compact_text(OrderedJson(configuration)));
}

}  // namespace korvanta::core::accounting
