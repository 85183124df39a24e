// The exclusive lock beside the database that keeps a second process away from the same data.
// The lock lives as long as the process keeps the LockFile; the file itself is never written.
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
  explicit LockFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The database path with its extension replaced by "lock".
std::filesystem::path lock_path_for(const std::filesystem::path& database_path);

// Opens (creating, never truncating) and locks the file exclusively without waiting. flock, not
// fcntl: a process loses fcntl locks when it closes any descriptor of the file.
Expected<LockFile, LockError> lock_database_file(const std::filesystem::path& lock_path);

}  // namespace korvanta::store
