// Flushing to the disk, the step that makes a crash-safe write safe: the file is written under
// NAME.partial and flushed, renamed to NAME, and then its folder is flushed, so that after a
// crash either the old or the new file stands under NAME, whole. A folder's entries (what was
// made, renamed or removed in it) reach the disk only with a flush of that folder, as a file's
// bytes only with its own.
#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

namespace korvanta {

// Flushes a file's or a folder's contents (opened read-only, fsync, closed). An empty error code
// on success, else the operating system's error.
std::error_code sync_to_disk(const std::filesystem::path& path);

// The folder that holds `path` ("." for a bare name), flushed after a rename inside it.
std::error_code sync_parent_folder(const std::filesystem::path& path);

// Why create_synced_folders stopped: the system's error, and whether making a folder or flushing
// its parent failed.
struct FolderFailure {
  std::error_code error;
  bool syncing = false;
};

// Makes the missing folders of `folder` from the top down, each flushed into its parent, so that
// a folder made here is still there after a power cut once what is written into it is flushed. A
// file in the way is "Not a directory".
std::optional<FolderFailure> create_synced_folders(const std::filesystem::path& folder);

}  // namespace korvanta
