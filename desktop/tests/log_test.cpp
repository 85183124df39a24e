/*
 * Checks how log lines are formatted, how log files rotate by size, and how the process-wide log
 * behaves once started. The rotation tests prepare files of exact sizes in a temporary folder,
 * write one line through LogFiles and compare the names, sizes and contents left on disk. A fixed
 * instant is passed to each of those writes, so whole lines can be compared. The last test uses no
 * folder of its own: it depends on the process log having been started in the test log folder
 * before it runs.
 */
#include "desktop/log.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// 2026-03-01T09:05:07Z
const system_clock::time_point fixed_instant = system_clock::from_time_t(1772355907);

// Binary mode keeps line endings as they are on disk, so a translated newline cannot hide a
// difference.
std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Binary mode again, as the size must be exact: one byte decides whether the next write rotates.
void fill_file(const fs::path& file, std::size_t size, char c = 'x') {
  std::ofstream out(file, std::ios::binary);
  out << std::string(size, c);
}

// Comparing the whole set also catches files that should not be there.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(LogLine, FormatsUtcSecondsLevelAndOneLineMessage) {
  EXPECT_EQ(format_log_line(fixed_instant, "INFO", "Korvanta 0.4.0 started (linux x86_64)"),
            "2026-03-01T09:05:07Z INFO Korvanta 0.4.0 started (linux x86_64)\n");
  // A CR LF pair becomes two blanks; nothing else of the message or the level changes.
  EXPECT_EQ(format_log_line(fixed_instant, "ERROR", "one\r\ntwo\nthree\r  \tfour"),
            "2026-03-01T09:05:07Z ERROR one  two three   \tfour\n");
  // Fractions of a second are cut off, not rounded: 07.999 stays 07. An empty message still leaves
  // the blank after the level.
  EXPECT_EQ(format_log_line(fixed_instant + std::chrono::milliseconds(999), "PANIC", ""),
            "2026-03-01T09:05:07Z PANIC \n");
}

// The size is checked before the write and without counting the new line. A file one byte short of
// the threshold therefore takes the line and ends up larger than the threshold.
TEST(LogRotation, BelowThresholdGrowsPastIt) {
  TempFolder dir;
  LogFiles log(dir.path());
  fill_file(dir.path() / "korvanta.log", log_rotation_threshold - 1);
  log.write("INFO", "next", fixed_instant);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"korvanta.log"});
  EXPECT_EQ(fs::file_size(dir.path() / "korvanta.log"),
            log_rotation_threshold - 1 + std::string("2026-03-01T09:05:07Z INFO next\n").size());
}

// Reaching the threshold exactly is enough to rotate. The old file moves away whole, and the new
// line opens a fresh one.
TEST(LogRotation, AtThresholdOldContentBecomesNumberOne) {
  TempFolder dir;
  LogFiles log(dir.path());
  fill_file(dir.path() / "korvanta.log", log_rotation_threshold);
  log.write("INFO", "fresh", fixed_instant);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"korvanta.1.log", "korvanta.log"}));
  EXPECT_EQ(fs::file_size(dir.path() / "korvanta.1.log"), log_rotation_threshold);
  EXPECT_EQ(file_text(dir.path() / "korvanta.log"), "2026-03-01T09:05:07Z INFO fresh\n");
}

TEST(LogRotation, WithAllFiveFilesTheOldestIsDroppedAndEachMovesUp) {
  TempFolder dir;
  LogFiles log(dir.path());
  fill_file(dir.path() / "korvanta.log", log_rotation_threshold, 'c');
  // Each file is filled with its own number and the current one with 'c', so the content shows
  // where a file came from. After the write, number 4 holds '3' and the old '4' content is gone.
  for (int n = 1; n <= 4; ++n) fill_file(dir.path() / fmt::format("korvanta.{}.log", n), 10, static_cast<char>('0' + n));
  log.write("INFO", "fresh", fixed_instant);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"korvanta.log", "korvanta.1.log", "korvanta.2.log",
                                                         "korvanta.3.log", "korvanta.4.log"}));
  EXPECT_EQ(file_text(dir.path() / "korvanta.1.log"), std::string(log_rotation_threshold, 'c'));
  EXPECT_EQ(file_text(dir.path() / "korvanta.2.log"), std::string(10, '1'));
  EXPECT_EQ(file_text(dir.path() / "korvanta.3.log"), std::string(10, '2'));
  EXPECT_EQ(file_text(dir.path() / "korvanta.4.log"), std::string(10, '3'));
  EXPECT_EQ(file_text(dir.path() / "korvanta.log"), "2026-03-01T09:05:07Z INFO fresh\n");
}

TEST(LogRotation, GapsInTheNumberedFilesDoNotStopTheLaterSteps) {
  TempFolder dir;
  LogFiles log(dir.path());
  fill_file(dir.path() / "korvanta.log", log_rotation_threshold, 'c');
  fill_file(dir.path() / "korvanta.2.log", 10, '2');
  log.write("INFO", "fresh", fixed_instant);
  // Number 2 moved to 3 and the current file to 1. There is no number 2, since no number 1 existed
  // to move there.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"korvanta.log", "korvanta.1.log", "korvanta.3.log"}));
  EXPECT_EQ(file_text(dir.path() / "korvanta.3.log"), std::string(10, '2'));
}

TEST(LogFiles, AMissingFolderLosesTheLineSilentlyAndIsNotCreated) {
  TempFolder dir;
  LogFiles log(dir.path() / "absent");
  log.write("ERROR", "lost", fixed_instant);
  EXPECT_FALSE(fs::exists(dir.path() / "absent"));
}

TEST(LogFiles, ConcurrentWritersAcrossRotationsKeepEveryLineWhole) {
  TempFolder dir;
  LogFiles log(dir.path());
  constexpr int writers = 8;
  constexpr int lines_each = 1500;
  const std::string filler(90, '.');  // ~1.3 MB in all: at least one rotation, nothing dropped
  {
    // A jthread joins when destroyed, so the end of this block waits for every writer before the
    // files are read.
    std::vector<std::jthread> threads;
    for (int w = 0; w < writers; ++w) {
      // The writer number is captured by value because the loop changes it while threads run.
      threads.emplace_back([&, w] {
        for (int i = 0; i < lines_each; ++i) log.write("INFO", fmt::format("w{} i{} {}", w, i, filler), fixed_instant);
      });
    }
  }
  // Without a rotation the test would say nothing about writers meeting one.
  ASSERT_TRUE(fs::exists(dir.path() / "korvanta.1.log"));
  std::set<std::string> seen;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    // Two writers rotating at once would leave a numbered file below the threshold.
    if (entry.path().filename() != "korvanta.log") {
      EXPECT_GE(fs::file_size(entry.path()), log_rotation_threshold);
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // A line torn or mixed with another would fail at its start or at its end.
      ASSERT_TRUE(line.starts_with("2026-03-01T09:05:07Z INFO w")) << line;
      ASSERT_TRUE(line.ends_with(filler)) << line;
      seen.insert(line);
    }
  }
  // Writer and index make each line unique, so 8 * 1500 = 12000 distinct lines means none was
  // lost.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(writers * lines_each));
}

TEST(ProcessLog, StartsOnceInTheTestFolderAndWritesThere) {
  ASSERT_TRUE(log_folder().has_value());
  EXPECT_EQ(*log_folder(), test_log_folder());
  // A second start is refused and leaves the folder of the first in place.
  EXPECT_FALSE(start_log(test_log_folder() / "elsewhere"));
  EXPECT_EQ(*log_folder(), test_log_folder());
  write_log("INFO", "process log line\nsecond half");
  EXPECT_EQ(last_log_message(), "INFO process log line second half");
}

}  // namespace
}  // namespace korvanta::desktop
