// The backup taken before an update, in a folder of its own that keeps only the newest backups.
#pragma once

#include <cstddef>
#include <filesystem>

#include "base/error.hpp"
#include "store/store.hpp"

namespace korvanta::store {

// How many finished backups the update folder keeps: the new one and the newest others.
inline constexpr std::size_t kept_update_backups = 3;

// Creates the folder with its parents (a failure is the step "create backup directory"), writes
// and verifies a backup in it, then deletes the oldest finished backups so that three remain: the
// new one always among them, even when a clock set back makes its name sort first. A failure to
// list or delete is ignored. Answers the new backup's folder.
Result<std::filesystem::path> backup_and_prune(Store& store, const std::filesystem::path& folder);

}  // namespace korvanta::store
