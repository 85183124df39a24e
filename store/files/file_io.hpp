// The few POSIX file steps the file store is built from, each failure named by its step.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/error.hpp"
#include "base/expected.hpp"

namespace korvanta::store {

// The storage failure "<step>: <the system's text for errno_value>".
CoreError io_error_context(std::string_view step, int errno_value);
// The storage failure "<step>: <the error's text>".
CoreError io_error_context(std::string_view step, std::error_code error);

// An open descriptor, closed with its owner.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&&) = delete;
  UniqueFd(const UniqueFd&) = delete;
  ~UniqueFd();

  bool is_open() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // Closes now; answers close's errno, 0 on success.
  int close();

 private:
  int fd_;
};

// Writes all the bytes at the descriptor's position; answers errno on failure.
Expected<void, int> write_all(const UniqueFd& fd, std::string_view bytes);

// Flushes a folder's entries (a file just renamed into it, a folder just created in it).
Result<void> sync_folder(const std::filesystem::path& folder);

}  // namespace korvanta::store
