// Running the built harness with file_calls.c preloaded: its file calls below a root recorded, and
// the harness killed before one of them or some of them failed when a test asks for it.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "desktop/harness/tests/power_cut/power_cut.hpp"

namespace korvanta::desktop::harness::power_cut {

using testing::HarnessRun;

struct CallFaults {
  std::uint64_t kill_at = 0;    // the harness is killed before this counted call
  std::uint64_t fail_at = 0;    // this counted call fails
  std::uint64_t fail_from = 0;  // every call from this one on that changes the disk fails
  int error = EIO;
};

// The environment of the harnesses started while it lives.
class PreloadedCalls {
 public:
  PreloadedCalls(const std::filesystem::path& root, const std::filesystem::path& log, const CallFaults& faults) {
    set("LD_PRELOAD", KORVANTA_FILE_CALLS_PRELOAD);
    set("KORVANTA_FILE_CALLS_ROOT", std::filesystem::canonical(root).string());
    set("KORVANTA_FILE_CALLS_LOG", log.string());
    if (faults.kill_at != 0) set("KORVANTA_FILE_CALLS_KILL_AT", std::to_string(faults.kill_at));
    if (faults.fail_at != 0) set("KORVANTA_FILE_CALLS_FAIL_AT", std::to_string(faults.fail_at));
    if (faults.fail_from != 0) set("KORVANTA_FILE_CALLS_FAIL_FROM", std::to_string(faults.fail_from));
    set("KORVANTA_FILE_CALLS_ERRNO", std::to_string(faults.error));
  }
  PreloadedCalls(const PreloadedCalls&) = delete;
  PreloadedCalls& operator=(const PreloadedCalls&) = delete;
  ~PreloadedCalls() {
    for (const auto& name : names_) unsetenv(name.c_str());
  }

 private:
  void set(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
    names_.push_back(name);
  }
  std::vector<std::string> names_;
};

// One run of the harness on `data` (below `root`) over the requests, its calls recorded into
// `log`; requests, answers and standard error are kept in `folder`, outside the root. The run's
// status is -1 when the harness was killed.
inline HarnessRun run_with_calls(const std::filesystem::path& folder, const std::filesystem::path& data,
                                 const std::filesystem::path& root, const std::filesystem::path& log,
                                 const std::vector<Json>& requests, const CallFaults& faults = {}) {
  std::vector<std::string> lines;
  for (const auto& request : requests) lines.push_back(to_compact_text(request));
  const PreloadedCalls preloaded(root, log, faults);
  return testing::run_harness_reporting_on(folder, data, lines, {}, std::chrono::seconds(120));
}

}  // namespace korvanta::desktop::harness::power_cut
