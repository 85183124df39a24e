// The file steps that writing, verifying and restoring backups share, each failure the backup
// error of its step. The restore and its recovery only rename and delete inside the database's
// own folder, and flush that folder after each step, so that the order of the steps on the disk
// is the order in which they were made.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "store/files/file_io.hpp"

namespace korvanta::store {

// Present when the file system answers for the path's metadata; any failure counts as absent.
bool is_present(const std::filesystem::path& path);

// Renames, then flushes the folder; a failure of either is the backup error of `step`.
Result<void> rename_in_folder(const std::filesystem::path& from, const std::filesystem::path& to, std::string_view step);

// Deletes, then flushes the folder; a failure of either is the backup error of `step`.
Result<void> remove_in_folder(const std::filesystem::path& path, std::string_view step);

// The whole file; a failure is the backup error of `step`.
Result<std::string> read_whole_file(const std::filesystem::path& path, std::string_view step);

// Creates or truncates the file, writes all of `text` and flushes it. Answers the descriptor, still
// open, for a caller that closes it only once more is flushed.
Result<UniqueFd> write_synced_file(const std::filesystem::path& path, std::string_view text, std::string_view write_step,
                                   std::string_view sync_step);

}  // namespace korvanta::store
