// A backup written and then verified, as the backup command and the backup before an update take
// it.
#pragma once

#include <filesystem>

#include "base/error.hpp"
#include "store/backup/write_backup.hpp"
#include "store/store.hpp"

namespace korvanta::store {

// write_backup into `parent`, then verify_backup on the new folder. A folder that fails its
// verification stays where it is, under its final name.
Result<WrittenBackup> write_verified_backup(Store& store, const std::filesystem::path& parent);

}  // namespace korvanta::store
