// Verifying a backup folder against its manifest. It only reads: the folder is never changed and
// the database copy is opened read-only. The steps, in order, each stopping at its first failure:
//   1. a folder whose extension is exactly "partial" is unfinished; nothing is read;
//   2. manifest.json read whole (a regular file of at most 4 MiB), 3. parsed, 4. of format 1;
//   5. names and roles of every entry, before any file is hashed; then the entry list itself: the
//      one korvanta.db database entry first, no name twice;
//   6. every listed file's size and SHA-256;
//   7. the database copy intact, of a schema version this program can open, with exactly the
//      tables, indexes and triggers its migrations make for that version, and the listed row
//      counts;
//   8. every stored file the copy refers to listed as an attachment;
//   9. the manifest as read.
// Files in the folder that the manifest does not list are neither reported nor read.
#pragma once

#include <filesystem>

#include "base/error.hpp"
#include "store/backup/manifest.hpp"

namespace korvanta::store {

Result<BackupManifest> verify_backup(const std::filesystem::path& folder);

}  // namespace korvanta::store
