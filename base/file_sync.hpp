// Flushing to the disk, the step that makes a crash-safe write safe: the file is written under
// NAME.partial and flushed, renamed to NAME, and then its folder is flushed, so that after a
// crash either the old or the new file stands under NAME, whole.
#pragma once

#include <filesystem>
#include <system_error>

namespace korvanta {

// Flushes a file's or a folder's contents (opened read-only, fsync, closed). An empty error code
// on success, else the operating system's error.
std::error_code sync_to_disk(const std::filesystem::path& path);

// The folder that holds `path` ("." for a bare name), flushed after a rename inside it.
std::error_code sync_parent_folder(const std::filesystem::path& path);

}  // namespace korvanta
