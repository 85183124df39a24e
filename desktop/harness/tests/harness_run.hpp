// Running the built harness binary from a test: a temporary folder of the test's own, the harness
// started as a child process, and one run of it over a list of request lines in that folder's
// `data` subfolder, answered with its output lines. A run ends at the end of its input, so a test that needs an id from one answer
// starts a second run on the same folder.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/json.hpp"
#include "base/tests/command_output.hpp"
#include "base/tests/temp_folder.hpp"

extern char** environ;

namespace korvanta::desktop::harness::testing {

using korvanta::testing::command_output;

inline std::filesystem::path harness_binary() {
  if (const char* bin = std::getenv("KORVANTA_TEST_BIN")) return std::filesystem::path(bin) / "korvanta-harness";
  return KORVANTA_HARNESS_BINARY;
}

using korvanta::testing::TempFolder;

// What a harness is started with in place of the test's own limits (0: the test's), as a desktop
// session or a smaller machine would give it.
struct HarnessLimits {
  unsigned descriptors = 0;
  std::size_t address_space_kb = 0;
};

// Starts the built harness on `data_dir`, with `more` arguments after it and its standard streams
// as `actions` set them.
inline pid_t start_harness(const std::filesystem::path& data_dir, const posix_spawn_file_actions_t& actions,
                           std::vector<std::string> more = {}, HarnessLimits limits = {}) {
  std::vector<std::string> args = {harness_binary().string(), "--data-dir", data_dir.string()};
  if (limits.descriptors != 0 || limits.address_space_kb != 0) {
    std::string set_limits;
    if (limits.descriptors != 0) set_limits += "ulimit -n " + std::to_string(limits.descriptors) + " && ";
    if (limits.address_space_kb != 0) set_limits += "ulimit -v " + std::to_string(limits.address_space_kb) + " && ";
    args.insert(args.begin(), {"/bin/sh", "-c", set_limits + R"(exec "$0" "$@")"});
  }
  args.insert(args.end(), more.begin(), more.end());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + args[0]);
  }
  return pid;
}

// Waits for the harness to end: its exit status, or -1 when it did not exit by itself.
inline int wait_for_harness(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The status a run answers when it had to be killed at its deadline.
inline constexpr int harness_killed_at_deadline = -2;

// wait_for_harness, but a harness still running after `limit` is killed: a command that blocks
// for ever then fails its test instead of holding up the suite. `peak_kb`, when given, receives
// the most memory the harness held at once (its peak resident set, in KiB).
inline int wait_for_harness(pid_t pid, std::chrono::seconds limit, long* peak_kb = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      if (peak_kb != nullptr) *peak_kb = usage.ru_maxrss;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return harness_killed_at_deadline;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The value of one answer line; a line that is no JSON fails the test.
inline Json line_value(const std::string& line) {
  auto value = parse_json(line);
  EXPECT_TRUE(value.has_value()) << line;
  return value ? *value : Json();
}

// The harness must end with status 0 and answer every line. `more` are arguments after --data-dir.
inline std::vector<std::string> run_harness(const std::filesystem::path& folder,
                                            const std::vector<std::string>& requests,
                                            std::vector<std::string> more = {}) {
  const auto input = folder / "requests.txt";
  const auto output = folder / "answers.txt";
  {
    std::ofstream in(input);
    for (const auto& line : requests) in << line << '\n';
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = start_harness(folder / "data", actions, std::move(more));
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(wait_for_harness(pid), 0);
  std::vector<std::string> answers;
  std::ifstream out(output);
  for (std::string line; std::getline(out, line);) answers.push_back(line);
  EXPECT_EQ(answers.size(), requests.size());
  return answers;
}

inline std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A run whose standard error is kept too: the dialogs shown, the events sent and the files opened
// are reported there.
struct HarnessRun {
  int status = 0;
  std::vector<std::string> answers;
  std::vector<std::string> errors;
  long peak_memory_kb = 0;  // of a run with a limit that ended by itself
};

// With a `limit`, a run not ended by then is killed and answers harness_killed_at_deadline. The
// data folder is `data`; requests, answers and standard error are kept in `folder`.
inline HarnessRun run_harness_reporting_on(const std::filesystem::path& folder, const std::filesystem::path& data,
                                           const std::vector<std::string>& requests, std::vector<std::string> more = {},
                                           std::optional<std::chrono::seconds> limit = std::nullopt) {
  {
    std::ofstream in(folder / "requests.txt");
    for (const auto& line : requests) in << line << '\n';
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, (folder / "requests.txt").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder / "answers.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder / "errors.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = start_harness(data, actions, std::move(more));
  posix_spawn_file_actions_destroy(&actions);
  HarnessRun result;
  result.status = limit ? wait_for_harness(pid, *limit, &result.peak_memory_kb) : wait_for_harness(pid);
  result.answers = lines_of(folder / "answers.txt");
  result.errors = lines_of(folder / "errors.txt");
  return result;
}

// run_harness_reporting_on with the data folder `folder`/data.
inline HarnessRun run_harness_reporting(const std::filesystem::path& folder, const std::vector<std::string>& requests,
                                        std::vector<std::string> more = {},
                                        std::optional<std::chrono::seconds> limit = std::nullopt) {
  return run_harness_reporting_on(folder, folder / "data", requests, std::move(more), limit);
}

// The lines the harness reported with `prefix` ("dialog ", "event ", "open "), the prefix dropped.
inline std::vector<std::string> reported(const HarnessRun& r, std::string_view prefix) {
  const std::string lead = "korvanta-harness: " + std::string(prefix);
  std::vector<std::string> lines;
  for (const auto& line : r.errors) {
    if (line.starts_with(lead)) lines.push_back(line.substr(lead.size()));
  }
  return lines;
}

// One request line's value: {"command": …, "args": …}.
inline Json request(std::string_view command, Json args) { return Json{{"command", command}, {"args", std::move(args)}}; }

// A stdin line that queues one dialog answer.
inline Json dialog(Json answer) { return Json{{"dialog", std::move(answer)}}; }

// One run over the requests that must end by itself within `limit` and answer every line.
inline HarnessRun run_requests_within(const std::filesystem::path& folder, const std::vector<Json>& requests,
                                      std::chrono::seconds limit) {
  std::vector<std::string> lines;
  for (const auto& request : requests) lines.push_back(to_compact_text(request));
  HarnessRun r = run_harness_reporting(folder, lines, {}, limit);
  EXPECT_EQ(r.status, 0) << "a command did not answer before the deadline";
  EXPECT_EQ(r.answers.size(), requests.size());
  return r;
}

// One run over the requests, each answer parsed.
inline std::vector<Json> run_requests(const std::filesystem::path& folder, const std::vector<Json>& requests) {
  std::vector<std::string> lines;
  for (const auto& request : requests) lines.push_back(to_compact_text(request));
  std::vector<Json> answers;
  for (const auto& line : run_harness(folder, lines)) answers.push_back(line_value(line));
  return answers;
}

}  // namespace korvanta::desktop::harness::testing
