/*
 * Wraps file system calls so that a failure comes back naming the step it broke. Each helper runs
 * its steps in order and stops at the first error, so a later step never hides an earlier one.
 * Renames and deletions report success only after the parent folder is flushed, so an error can
 * also mean that the change was made but not flushed.
 */
#include "store/backup/backup_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "base/file_blocks.hpp"
#include "base/file_sync.hpp"
#include "base/os_error.hpp"

namespace korvanta::store {

namespace fs = std::filesystem;

CoreError backup_step_error(std::string_view step, std::error_code error) {
  return CoreError::backup(fmt::format("{}: {}", step, error.message()));
}

CoreError backup_text_error(std::string_view text) { return CoreError::backup(std::string(text)); }

// A dangling link counts as present, because the link itself is examined and not its target.
bool is_present(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  return !ec && fs::exists(status);
}

Result<void> rename_in_folder(const fs::path& from, const fs::path& to, std::string_view step) {
  std::error_code ec;
  fs::rename(from, to, ec);
  // Only the folder of `to` is flushed, which covers the old name as well only when both paths
  // share that folder.
  if (!ec) ec = sync_parent_folder(to);
  if (ec) return std::unexpected(backup_step_error(step, ec));
  return {};
}

Result<void> remove_in_folder(const fs::path& path, std::string_view step) {
  std::error_code ec;
  // fs::remove answers false without an error when nothing was there; that becomes a failure here,
  // so deleting a missing path does not pass as success.
  if (!fs::remove(path, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
  if (!ec) ec = sync_parent_folder(path);
  if (ec) return std::unexpected(backup_step_error(step, ec));
  return {};
}

Result<void> sync_file(const fs::path& path, std::string_view step) {
  if (const std::error_code ec = sync_to_disk(path)) return std::unexpected(backup_step_error(step, ec));
  return {};
}

Result<std::string> read_whole_file(const fs::path& path, std::string_view step, std::size_t limit) {
  auto text = read_regular_file(path, limit, Links::follow);
  if (!text) return std::unexpected(backup_step_error(step, text.error()));
  return std::move(*text);
}

Result<UniqueFd> write_synced_file(const fs::path& path, std::string_view text, std::string_view write_step,
                                   std::string_view sync_step) {
  // O_TRUNC empties an existing file at once, so after a later failure the old content is gone and
  // the path may hold only part of `text`.
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.is_open()) return std::unexpected(backup_step_error(write_step, last_os_error()));
  if (auto written = write_all(file, text); !written) {
    return std::unexpected(backup_step_error(write_step, {written.error(), std::generic_category()}));
  }
  // This flushes the file's content; a newly created name still depends on a flush of its folder,
  // which rename_in_folder does after its rename.
  if (::fsync(file.get()) != 0) return std::unexpected(backup_step_error(sync_step, last_os_error()));
  return file;
}

}  // namespace korvanta::store
