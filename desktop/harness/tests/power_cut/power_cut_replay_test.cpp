// The replay's rules on small scripts of calls: what reaches the disk is what was flushed, a
// file's bytes by its own flush and a folder's entries by the folder's; and a call the replay
// cannot follow stops it instead of passing unseen.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/tests/temp_folder.hpp"
#include "desktop/harness/tests/power_cut/power_cut.hpp"

namespace korvanta::desktop::harness::power_cut {
namespace {

namespace fs = std::filesystem;

// One call of a script: paths relative to the root ("" is the root itself).
struct Step {
  // The defaults follow how often a script needs each value, so {"fsync", "new", 3} is a whole
  // step; a rename has to spell out -1, "" and 0 to reach its target.
  Step(std::string call_name, std::string at, int descriptor = -1, std::string written = "", std::int64_t flags = 0,
       std::string to = "", std::int64_t position = 0)
      : call(std::move(call_name)), path(std::move(at)), fd(descriptor), bytes(std::move(written)), argument(flags),
        path2(std::move(to)), offset(position) {}
  std::string call;
  std::string path;
  int fd;
  std::string bytes;      // a write's
  std::int64_t argument;  // open flags
  std::string path2;
  std::int64_t offset;
};

// Builds in memory what read_recording would read from a log, without running the harness. `root`
// must be the Disk's own canonical root, or the replay will not find the paths.
Recording recording_of(const fs::path& root, const std::vector<Step>& steps) {
  Recording recording;
  std::uint64_t count = 0;
  for (const Step& step : steps) {
    FileCall call;
    call.count = ++count;
    call.call = step.call;
    call.fd = step.fd;
    // Never negative, so that made() holds and the replay applies each step.
    call.result = step.fd >= 0 ? step.fd : 0;
    call.argument = step.argument;
    call.offset = step.offset;
    call.path = step.path.empty() ? root.string() : (root / step.path).string();
    if (!step.path2.empty()) call.path2 = (root / step.path2).string();
    // Taken before the step's bytes are appended: after a write of "abc" the next write starts at
    // 3.
    call.data_at = recording.data.size();
    call.length = static_cast<std::int64_t>(step.bytes.size());
    recording.data += step.bytes;
    recording.calls.push_back(std::move(call));
  }
  return recording;
}

// Every file below the root with its bytes, a folder as its name and "/".
std::map<std::string, std::string> state_of(const fs::path& root) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    if (entry.is_directory()) {
      // The slash keeps an empty folder apart from an empty file of the same name, both of which
      // have "" as their value.
      state[name + "/"] = "";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      state[name] = bytes.str();
    }
  }
  return state;
}

using State = std::map<std::string, std::string>;

// Without O_TRUNC, so an existing file would keep its bytes; kRewrite lacks O_CREAT, so the replay
// refuses it for a name it does not know.
constexpr int kCreate = O_WRONLY | O_CREAT;
constexpr int kRewrite = O_WRONLY | O_TRUNC;

// Each script is replayed once from a folder holding "old" with "v1", and both forms of the final
// state are compared with the files expected. The pairs show the two rules apart: a flushed new
// file in an unflushed folder is missing from the synced form yet complete in the other, while
// flushing the folder alone leaves its name with no bytes.
TEST(PowerCutReplay, OnlyWhatWasFlushedReachesTheDisk) {
  struct Case {
    std::string_view name;
    std::vector<Step> steps;
    State synced;
    State names_as_made;
  };
  const State before = {{"old", "v1"}};
  // Descriptor 4, so that it does not replace the file's descriptor 3 in the same script.
  const Step open_root{"open", "", 4, "", O_RDONLY};
  const Step flush_root{"fsync", "", 4};
  const Case cases[] = {
      {"a new file flushed in a folder not flushed",
       {{"open", "new", 3, "", kCreate}, {"write", "new", 3, "abc"}, {"fsync", "new", 3}},
       before,
       {{"new", "abc"}, {"old", "v1"}}},
      {"a new file and its folder flushed",
       {{"open", "new", 3, "", kCreate}, {"write", "new", 3, "abc"}, {"fsync", "new", 3}, open_root, flush_root},
       {{"new", "abc"}, {"old", "v1"}},
       {{"new", "abc"}, {"old", "v1"}}},
      {"a new file whose folder alone was flushed",
       {{"open", "new", 3, "", kCreate}, {"write", "new", 3, "abc"}, open_root, flush_root},
       {{"new", ""}, {"old", "v1"}},
       {{"new", ""}, {"old", "v1"}}},
      {"a rename the folder's flush never saw",
       {{"rename", "old", -1, "", 0, "renamed"}},
       before,
       {{"renamed", "v1"}}},
      {"a rename flushed",
       {{"rename", "old", -1, "", 0, "renamed"}, open_root, flush_root},
       {{"renamed", "v1"}},
       {{"renamed", "v1"}}},
      {"a file rewritten in place, not flushed",
       {{"open", "old", 3, "", kRewrite}, {"write", "old", 3, "v2!"}},
       before,
       before},
      {"a file rewritten in place and flushed",
       {{"open", "old", 3, "", kRewrite}, {"write", "old", 3, "v2!"}, {"fdatasync", "old", 3}},
       {{"old", "v2!"}},
       {{"old", "v2!"}}},
      {"a write past the end leaves a hole of zeros",
       {{"open", "old", 3, "", O_WRONLY}, {"write", "old", 3, "z", 0, "", 4}, {"fsync", "old", 3}},
       {{"old", std::string("v1\0\0z", 5)}},
       {{"old", std::string("v1\0\0z", 5)}}},
      {"a removal not flushed",
       {{"unlink", "old"}},
       before,
       {}},
      {"a folder made and filled, its parent not flushed",
       {{"mkdir", "sub"}, {"open", "sub/f", 3, "", kCreate}, {"write", "sub/f", 3, "x"}, {"fsync", "sub/f", 3},
        {"open", "sub", 5, "", O_RDONLY}, {"fsync", "sub", 5}},
       before,
       {{"old", "v1"}, {"sub/", ""}, {"sub/f", "x"}}},
      {"sync() flushes everything",
       {{"mkdir", "sub"}, {"rename", "old", -1, "", 0, "sub/old"}, {"open", "sub/old", 3, "", kRewrite},
        {"write", "sub/old", 3, "v3"}, {"sync", ""}},
       {{"sub/", ""}, {"sub/old", "v3"}},
       {{"sub/", ""}, {"sub/old", "v3"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    std::ofstream(folder.path() / "old") << "v1";
    // Taken after "old" is written, so "v1" counts as already on the disk.
    Disk disk = Disk::of_folder(folder.path());
    const Recording recording = recording_of(disk.root(), c.steps);
    // A refusal must fail the case here; otherwise the states below would be compared after only
    // part of the script.
    for (const FileCall& call : recording.calls) ASSERT_EQ(disk.apply(call, recording), std::nullopt) << call.label();
    disk.write_state(Survival::synced);
    EXPECT_EQ(state_of(folder.path()), c.synced);
    // Written from the same replayed model: write_state replaces the whole content of the root, so
    // nothing of the synced form is left to mix in.
    disk.write_state(Survival::names_as_made);
    EXPECT_EQ(state_of(folder.path()), c.names_as_made);
  }
}

// Each script is a single call outside the model. The check never objects, so the one finding can
// only be the replay's refusal, with the call's label and the reason.
TEST(PowerCutReplay, ACallItCannotFollowStopsTheReplay) {
  struct Case {
    std::string_view name;
    Step step;
    std::string finding;
  };
  const Case cases[] = {
      {"a write on a descriptor never opened", {"write", "old", 7, "x"},
       "a descriptor the replay never saw opened"},
      {"a symbolic link", {"symlink", "old", -1, "", 0, "link"}, "a call the replay does not model"},
      {"an open of a file it does not know", {"open", "missing", 3, "", O_RDONLY}, "a path the replay does not know"},
      {"a rename of a name it does not know", {"rename", "missing", -1, "", 0, "new"},
       "a rename of a name the replay does not know"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    std::ofstream(folder.path() / "old") << "v1";
    Disk disk = Disk::of_folder(folder.path());
    const Recording recording = recording_of(disk.root(), {c.step});
    // Counts the states offered to the check. The refused call adds none, because run_cuts returns
    // before checking the cut after it.
    std::size_t checked = 0;
    const auto findings = run_cuts(disk, recording, [&](const Cut&) -> std::optional<std::string> {
      ++checked;
      return std::nullopt;
    });
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0], "the replay stops " + recording.calls[0].label() + ": " + c.finding);
    // The state before the call was checked, in both forms.
    EXPECT_EQ(checked, 2u);
  }
}

// A state is checked once for each form, and again only once a call changed what it would leave.
TEST(PowerCutReplay, EachDistinctStateIsCheckedOnce) {
  testing::TempFolder folder;
  std::ofstream(folder.path() / "old") << "v1";
  // Stays const, as run_cuts replays on its own copy.
  const Disk disk = Disk::of_folder(folder.path());
  const Recording recording = recording_of(disk.root(), {{"open", "old", 3, "", O_WRONLY},
                                                         {"write", "old", 3, "v2"},
                                                         {"close", "old", 3},
                                                         {"rename", "old", -1, "", 0, "new"},
                                                         {"open", "", 4, "", O_RDONLY},
                                                         {"fsync", "", 4}});
  std::vector<std::string> seen;
  const auto findings = run_cuts(disk, recording, [&](const Cut& cut) -> std::optional<std::string> {
    // Count 0 stands for the cut before the first call. Whether "new" exists is read from the real
    // folder, which run_cuts has just rewritten for this cut.
    seen.push_back(std::to_string(cut.after != nullptr ? cut.after->count : 0) + " " +
                   std::string(survival_name(cut.survival)) + ": " +
                   (fs::exists(folder.path() / "new") ? "new" : "old"));
    return std::nullopt;
  });
  EXPECT_EQ(findings, std::vector<std::string>{});
  // The open, write and close raise no counter, so calls 1 to 3 add no state. The rename (4)
  // raises only the names counter and adds one; the folder's flush (6) raises both and adds two,
  // the names form being checked again although its files are the same as after 4.
  EXPECT_EQ(seen, (std::vector<std::string>{"0 synced only: old", "0 names as made, bytes as synced: old",
                                            "4 names as made, bytes as synced: new", "6 synced only: new",
                                            "6 names as made, bytes as synced: new"}));
}

}  // namespace
}  // namespace korvanta::desktop::harness::power_cut
