// The exclusive lock beside the database that keeps a second process away from the same data.
// The lock lives as long as the process keeps the LockFile; the file itself is never written.
//
// Two locks are held, both for the LockFile's whole life: one on the lock file and one on the
// folder that holds it. A lock on a file lives with the file's inode, so deleting or replacing
// korvanta.lock under a running process would let a second one lock the new file; the folder
// stays the same folder, and its lock keeps the second process out all the same.
#pragma once

#include <filesystem>
#include <string>

#include "base/expected.hpp"

namespace korvanta::store {

enum class LockFailure { InUse, Failed };

struct LockError {
  LockFailure failure;
  std::string os_text;  // the operating system's description of the failure
};

class LockFile {
 public:
  LockFile(LockFile&& other) noexcept;
  LockFile& operator=(LockFile&& other) noexcept;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile();

 private:
  friend Expected<LockFile, LockError> lock_database_file(const std::filesystem::path& lock_path);
  LockFile(int file_fd, int folder_fd) : file_fd_(file_fd), folder_fd_(folder_fd) {}
  void release() noexcept;
  int file_fd_ = -1;
  int folder_fd_ = -1;
};

// The database path with its extension replaced by "lock".
std::filesystem::path lock_path_for(const std::filesystem::path& database_path);

// Opens (creating, never truncating) and locks the file, then its folder, exclusively without
// waiting; either one held elsewhere is InUse. flock, not fcntl: a process loses fcntl locks when
// it closes any descriptor of the file. Nothing here waits: anything but a regular file in the
// lock file's place (a FIFO, a link, a device) is Failed with "not a regular file".
Expected<LockFile, LockError> lock_database_file(const std::filesystem::path& lock_path);

}  // namespace korvanta::store
