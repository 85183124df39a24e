// Shared by the desktop tests: temporary folders and the process log, which every test binary
// starts once in a folder of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvanta::desktop {

class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The folder of the process log the test binary started.
const std::filesystem::path& test_log_folder();
// The lines of the current log file, without their line feeds.
std::vector<std::string> log_lines();
// The last line without its timestamp: "{level} {message}".
std::string last_log_message();

}  // namespace korvanta::desktop
