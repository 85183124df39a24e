// The finished backups in a folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvanta::store {

// The names in `folder` that begin with "korvanta-backup-" and do not end in ".partial", files and
// folders alike, in the listing's order; entries that cannot be read or whose names are not valid
// UTF-8 are skipped. A folder that cannot be listed gives none.
std::vector<std::string> list_backup_dirs(const std::filesystem::path& folder);

}  // namespace korvanta::store
