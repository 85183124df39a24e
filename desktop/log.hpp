// The program's one log: plain-text lines in logs/korvanta.log, rotated by size into at most four
// numbered older files. Any thread may write; a write never fails to its caller.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace korvanta::desktop {

// A current file of this size or more is rotated before the next line is written.
inline constexpr std::uintmax_t log_rotation_threshold = 1'048'576;

// The files of one log folder. The lock makes size check, rotation and write one step per line,
// so two writers never rotate at once and lines never interleave within the process.
class LogFiles {
 public:
  explicit LogFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& folder() const { return folder_; }

  // Appends "{timestamp} {level} {message}\n"; every failure (missing folder, full disk, a
  // rotation step) ends silently and loses the line at worst. Without `now` the clock is read
  // under the lock, so the lines of concurrent writers stand in the order of their times.
  void write(std::string_view level, std::string_view message,
             std::optional<std::chrono::system_clock::time_point> now = std::nullopt);

 private:
  void rotate() const;

  std::filesystem::path folder_;
  std::mutex mutex_;
};

// The line as written, line feed included: the UTC time to the second, the level unchanged and
// the message with every CR and LF turned into one blank each.
std::string format_log_line(std::chrono::system_clock::time_point now, std::string_view level,
                            std::string_view message);

// Starts the process's log in `folder` (which must exist; it is never created here). The first
// call wins: a later one changes nothing and answers false.
bool start_log(const std::filesystem::path& folder);

// The folder of the started log, or nothing before start_log.
std::optional<std::filesystem::path> log_folder();

// Writes one line to the started log; before the log is started it does nothing at all.
void write_log(std::string_view level, std::string_view message);

}  // namespace korvanta::desktop
