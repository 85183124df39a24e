#include "store/backup/backup_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <system_error>

#include "base/file_sync.hpp"
#include "store/backup/backup_database.hpp"

namespace korvanta::store {

namespace fs = std::filesystem;

namespace {

std::error_code last_os_error() { return {errno, std::generic_category()}; }

}  // namespace

bool is_present(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  return !ec && fs::exists(status);
}

Result<void> rename_in_folder(const fs::path& from, const fs::path& to, std::string_view step) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) ec = sync_parent_folder(to);
  if (ec) return std::unexpected(backup_step_error(step, ec));
  return {};
}

Result<void> remove_in_folder(const fs::path& path, std::string_view step) {
  std::error_code ec;
  if (!fs::remove(path, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
  if (!ec) ec = sync_parent_folder(path);
  if (ec) return std::unexpected(backup_step_error(step, ec));
  return {};
}

Result<std::string> read_whole_file(const fs::path& path, std::string_view step) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.is_open()) return std::unexpected(backup_step_error(step, last_os_error()));
  auto text = read_at_most(fd, std::numeric_limits<std::size_t>::max());
  if (!text) return std::unexpected(backup_step_error(step, {text.error(), std::generic_category()}));
  return std::move(*text);
}

Result<UniqueFd> write_synced_file(const fs::path& path, std::string_view text, std::string_view write_step,
                                   std::string_view sync_step) {
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.is_open()) return std::unexpected(backup_step_error(write_step, last_os_error()));
  while (!text.empty()) {
    const ssize_t n = ::write(file.get(), text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(backup_step_error(write_step, last_os_error()));
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(file.get()) != 0) return std::unexpected(backup_step_error(sync_step, last_os_error()));
  return file;
}

}  // namespace korvanta::store
