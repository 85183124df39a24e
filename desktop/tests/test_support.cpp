#include "desktop/tests/test_support.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "desktop/log.hpp"

namespace korvanta::desktop {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "korvanta-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

namespace {

class ProcessLog : public testing::Environment {
 public:
  void SetUp() override {
    fs::create_directories(folder().path() / "logs");
    start_log(folder().path() / "logs");
  }
  static TempDir& folder() {
    static TempDir dir;
    return dir;
  }
};

[[maybe_unused]] testing::Environment* const process_log = testing::AddGlobalTestEnvironment(new ProcessLog);

}  // namespace

const fs::path& test_log_folder() {
  static const fs::path folder = ProcessLog::folder().path() / "logs";
  return folder;
}

std::vector<std::string> log_lines() {
  std::vector<std::string> lines;
  std::ifstream in(test_log_folder() / "korvanta.log", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string last_log_message() {
  auto lines = log_lines();
  if (lines.empty()) return "";
  // "2026-03-01T09:05:07Z " is 21 characters.
  return lines.back().size() > 21 ? lines.back().substr(21) : "";
}

}  // namespace korvanta::desktop
