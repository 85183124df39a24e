/*
 * Gives callers a files root, or a rule error when the store holds none.
 */
#include "store/files/files_root.hpp"

namespace korvanta::store {

Result<std::filesystem::path> files_root_of(const Store& store) {
  if (!store.files_root) return std::unexpected(CoreError::rule("attachments_unavailable"));
  return *store.files_root;
}

}  // namespace korvanta::store
