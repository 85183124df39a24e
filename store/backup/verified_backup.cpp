/*
 * Chains writing and checking: the written backup is answered only if verification succeeds,
 * otherwise the verification's error is.
 */
#include "store/backup/verified_backup.hpp"

#include "store/backup/verify_backup.hpp"

namespace korvanta::store {

Result<WrittenBackup> write_verified_backup(Store& store, const std::filesystem::path& parent) {
  WrittenBackup written = TRY(write_backup(store, parent));
  TRY(verify_backup(written.directory));
  return written;
}

}  // namespace korvanta::store
