/*
 * Appends time-stamped lines to a current file in one folder and shifts full files into numbered
 * older ones. start_log publishes one LogFiles through an atomic pointer and then registers
 * write_log as the sink; write_log loads that pointer, and LogFiles::write formats, rotates if due
 * and appends, all under its lock. File errors are dropped where they occur, and write_log
 * swallows what is thrown.
 */
#include "desktop/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <system_error>

#include <fmt/format.h>

#include "base/log_sink.hpp"

namespace korvanta::desktop {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view current_name = "korvanta.log";
constexpr int oldest_number = 4;

fs::path numbered(const fs::path& folder, int n) { return folder / fmt::format("korvanta.{}.log", n); }

// Opens, writes every byte and closes; nothing stays open between lines.
void append_line(const fs::path& file, std::string_view line) {
  // O_CREAT makes the current file anew after a rotation has moved it away; a missing folder still
  // fails here and the line is dropped.
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      // A signal may interrupt the call before a byte is written, so the same bytes are tried
      // again; other errors give up the rest of the line.
      if (errno == EINTR) continue;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// Set once and never freed: a panic during static destruction may still write.
std::atomic<LogFiles*> started_log{nullptr};

}  // namespace

std::string format_log_line(std::chrono::system_clock::time_point now, std::string_view level,
                            std::string_view message) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::size_t stamp_size = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);

  std::string line;
  // The 3 counts the two blanks and the line feed.
  line.reserve(stamp_size + level.size() + message.size() + 3);
  line.append(stamp, stamp_size);
  line += ' ';
  line += level;
  line += ' ';
  for (char c : message) line += (c == '\r' || c == '\n') ? ' ' : c;
  line += '\n';
  return line;
}

void LogFiles::rotate() const {
  // Each step runs whatever became of the ones before; a rename replaces its target.
  std::error_code ignored;
  fs::remove(numbered(folder_, oldest_number), ignored);
  // Runs from the highest number down, 3 to 4, 2 to 3, 1 to 2, so each target has already moved
  // on; counting up would overwrite files not yet moved.
  for (int n = oldest_number - 1; n >= 1; --n) fs::rename(numbered(folder_, n), numbered(folder_, n + 1), ignored);
  fs::rename(folder_ / current_name, numbered(folder_, 1), ignored);
}

void LogFiles::write(std::string_view level, std::string_view message,
                     std::optional<std::chrono::system_clock::time_point> now) {
  std::lock_guard lock(mutex_);
  std::string line = format_log_line(now.value_or(std::chrono::system_clock::now()), level, message);
  const fs::path current = folder_ / current_name;
  std::error_code ec;
  // A current file that does not exist yet sets ec, which skips the rotation and leaves
  // append_line to create it.
  auto size = fs::file_size(current, ec);
  if (!ec && size >= log_rotation_threshold) rotate();
  append_line(current, line);
}

bool start_log(const std::filesystem::path& folder) {
  if (started_log.load(std::memory_order_acquire) != nullptr) return false;
  auto* candidate = new LogFiles(folder);
  LogFiles* expected = nullptr;
  // Of several threads past the check above, one exchange succeeds; the others free their own
  // candidate, which no other thread has seen.
  if (!started_log.compare_exchange_strong(expected, candidate, std::memory_order_acq_rel)) {
    delete candidate;
    return false;
  }
  set_log_sink(write_log);
  return true;
}

std::optional<std::filesystem::path> log_folder() {
  LogFiles* log = started_log.load(std::memory_order_acquire);
  if (log == nullptr) return std::nullopt;
  return log->folder();
}

void write_log(std::string_view level, std::string_view message) {
  LogFiles* log = started_log.load(std::memory_order_acquire);
  if (log == nullptr) return;
  try {
    log->write(level, message);
  } catch (...) {
    // Allocation or clock failures lose the line; the caller is never told.
  }
}

}  // namespace korvanta::desktop
