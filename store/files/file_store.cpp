/*
 * Keeps content in files named by the SHA-256 of their bytes, so equal content shares one file and
 * a read can verify what it finds. A write fills a .partial file beside the target, syncs and
 * closes it, renames it over the target and then syncs the folder; a failure before the rename
 * leaves the target as it was. store_new_content tries a verified read first and writes only when
 * that fails, which also replaces a damaged file.
 */
#include "store/files/file_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_blocks.hpp"
#include "base/file_sync.hpp"
#include "base/sha256.hpp"
#include "store/files/file_io.hpp"

namespace korvanta::store {

namespace fs = std::filesystem;

namespace {

// Creates the missing folders from the top down, each synced into its parent.
Result<void> create_folders(const fs::path& folder) {
  if (const auto failure = create_synced_folders(folder)) {
    return std::unexpected(io_error_context(failure->syncing ? "sync directory" : "create directory", failure->error));
  }
  return {};
}

// Opens NAME.partial for a fresh write. A left-over file is truncated; a link, a FIFO or a device
// under that name is removed first: it must neither block the write nor be written through. A
// folder there is reported, never removed.
Result<UniqueFd> open_partial(const fs::path& partial) {
  // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK makes a FIFO without a reader fail
  // with ENXIO instead of waiting for one.
  constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  {
    UniqueFd fd(::open(partial.c_str(), kFlags, 0644));
    // Saved at once, because fstat may overwrite errno before it is examined.
    const int error = errno;
    struct stat info {};
    if (fd.is_open() && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) return fd;
    if (!fd.is_open() && error != ELOOP && error != ENXIO && error != EWOULDBLOCK) {
      return std::unexpected(io_error_context("write file", error));
    }
  }
  if (::unlink(partial.c_str()) != 0 && errno != ENOENT) return std::unexpected(io_error_context("write file", errno));
  // O_EXCL makes the open fail if something has taken the name again since the unlink.
  UniqueFd fd(::open(partial.c_str(), kFlags | O_EXCL, 0644));
  if (!fd.is_open()) return std::unexpected(io_error_context("write file", errno));
  return fd;
}

}  // namespace

bool is_stored_file_name(std::string_view name) {
  if (name.size() != 64) return false;
  for (char c : name) {
    // The accepted characters include no dot or slash, so a name that passes cannot lead out of
    // the attachments folder.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

fs::path parent_dir_or_current(const fs::path& path) {
  // An empty path and "/" both give ".", as does a bare "a.db" below; "dir/a.db" gives "dir".
  if (!path.has_relative_path()) return ".";
  fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

Result<fs::path> stored_file_path(const fs::path& files_root, std::string_view name) {
  if (!is_stored_file_name(name)) return std::unexpected(CoreError::rule("attachment_corrupt"));
  // A name beginning with "ab12" lies in attachments/ab, which spreads the files over at most 256
  // folders.
  return files_root / "attachments" / name.substr(0, 2) / name;
}

Result<void> write_stored_file(const fs::path& path, std::string_view bytes) {
  const fs::path folder = path.parent_path();
  if (folder.empty() || !path.has_filename()) return std::unexpected(CoreError::storage("invalid path"));
  TRY(create_folders(folder));
  fs::path partial = path;
  // A stored name has no extension, so this appends one. Staying in the same folder keeps the
  // rename within one file system.
  partial.replace_extension("partial");
  {
    UniqueFd fd = TRY(open_partial(partial));
    if (auto written = write_all(fd, bytes); !written) {
      return std::unexpected(io_error_context("write file", written.error()));
    }
    // Must precede the rename: otherwise a crash could leave the final name on content that never
    // reached the disk.
    if (::fsync(fd.get()) != 0) return std::unexpected(io_error_context("sync file", errno));
    // Closed by hand because the destructor would drop an error that close reports.
    if (const int error = fd.close(); error != 0) return std::unexpected(io_error_context("sync file", error));
  }
  if (::rename(partial.c_str(), path.c_str()) != 0) return std::unexpected(io_error_context("finalize file", errno));
  return sync_folder(folder);
}

Result<std::string> read_stored_file(const fs::path& files_root, std::string_view name, std::uint64_t max_bytes) {
  const fs::path path = TRY(stored_file_path(files_root, name));
  auto bytes = read_regular_file(path, max_bytes, Links::refuse);
  if (!bytes) {
    if (bytes.error() == std::errc::no_such_file_or_directory) {
      return std::unexpected(CoreError::rule("attachment_file_missing"));
    }
    // More bytes than were ever stored under the name cannot be what was stored.
    if (bytes.error() == std::errc::file_too_large) return std::unexpected(CoreError::rule("attachment_corrupt"));
    return std::unexpected(io_error_context("read attachment", bytes.error()));
  }
  // The name is itself the expected hash, so a changed or truncated file is caught here.
  if (sha256_hex(*bytes) != name) return std::unexpected(CoreError::rule("attachment_corrupt"));
  return std::move(*bytes);
}

Result<std::string> store_content(const fs::path& files_root, std::string_view bytes) {
  return TRY(store_new_content(files_root, bytes)).name;
}

Result<StoredContent> store_new_content(const fs::path& files_root, std::string_view bytes) {
  std::string name = sha256_hex(bytes);
  // Any failed read, whether the file is missing, damaged or unreadable, leads on to a fresh
  // write.
  if (read_stored_file(files_root, name, bytes.size())) return StoredContent{std::move(name), false};
  const fs::path path = TRY(stored_file_path(files_root, name));
  struct stat info {};
  // lstat also counts a damaged file or a dangling link as standing. Such an entry is replaced but
  // reported as not added, so a later discard leaves it in place.
  const bool stood = ::lstat(path.c_str(), &info) == 0;
  TRY(write_stored_file(path, bytes));
  return StoredContent{std::move(name), !stood};
}

Result<void> remove_added_file(const fs::path& files_root, std::string_view name) {
  const fs::path path = TRY(stored_file_path(files_root, name));
  if (::unlink(path.c_str()) != 0) {
    // A file already gone counts as removed, so the call can be repeated.
    if (errno == ENOENT) return {};
    return std::unexpected(io_error_context("remove file", errno));
  }
  return sync_folder(path.parent_path());
}

}  // namespace korvanta::store
