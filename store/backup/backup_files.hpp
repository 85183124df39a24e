// The file steps that writing, verifying and restoring backups share, each failure the backup
// error "{step}: {the operating system's text}". The restore and its recovery only rename and
// delete inside the database's own folder, and flush that folder after each step, so that the
// order of the steps on the disk is the order in which they were made.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/error.hpp"
#include "store/files/file_io.hpp"

namespace korvanta::store {

// The backup error "{step}: {the operating system's text}".
CoreError backup_step_error(std::string_view step, std::error_code error);
// The backup error carrying a fixed text.
CoreError backup_text_error(std::string_view text);

// The most a manifest or a restore journal is read to: both are a few kilobytes.
inline constexpr std::size_t max_backup_text_bytes = 4 * 1024 * 1024;

// Present when the file system answers for the path's metadata (a link is not followed); any
// failure counts as absent.
bool is_present(const std::filesystem::path& path);

// Renames, then flushes the folder; a failure of either is the backup error of `step`.
Result<void> rename_in_folder(const std::filesystem::path& from, const std::filesystem::path& to, std::string_view step);

// Deletes, then flushes the folder; a failure of either is the backup error of `step`.
Result<void> remove_in_folder(const std::filesystem::path& path, std::string_view step);

// Flushes an existing file to the disk; a failure is the backup error of `step`.
Result<void> sync_file(const std::filesystem::path& path, std::string_view step);

// The whole of a regular file of at most `limit` bytes. A FIFO, a device or a folder is refused
// without waiting ("not a regular file"), a longer file with "File too large"; every failure is
// the backup error of `step`.
Result<std::string> read_whole_file(const std::filesystem::path& path, std::string_view step, std::size_t limit);

// Creates or truncates the file, writes all of `text` and flushes it. Answers the descriptor, still
// open, for a caller that closes it only once more is flushed.
Result<UniqueFd> write_synced_file(const std::filesystem::path& path, std::string_view text, std::string_view write_step,
                                   std::string_view sync_step);

}  // namespace korvanta::store
