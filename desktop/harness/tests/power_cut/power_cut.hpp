// What a power cut leaves on the disk, after any call an operation made. file_calls.c, preloaded
// into the harness, records the calls below one folder (the root); read_recording reads them back,
// and Disk replays them over the root as it stood before the run, keeping for each file and folder
// both what the program sees and what has reached the disk under strict POSIX rules:
//   1. a file's bytes (and its length) reach the disk only with an fsync or fdatasync of that file;
//   2. a folder's entries (files and folders made, renamed or removed in it) reach the disk only
//      with an fsync of that folder;
//   3. sync() makes everything reach it.
// A cut after a call is then written back into the root, in one of two forms (Survival): only what
// was synced, or every name change as made with only the synced bytes behind the names, the worst
// a file system that writes its folders ahead of the data may leave. A test checks each cut state
// with the program's own readers (run_cuts).
//
// The replay refuses what it cannot follow (a symbolic link, a rename from outside the root, a
// descriptor it never saw opened), so that a model too small fails the test instead of passing it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvanta::desktop::harness::power_cut {

// One line of the log: a call, its outcome and its arguments (file_calls.c describes them).
struct FileCall {
  std::uint64_t count = 0;  // 1 for the first call; 0 for a descriptor met already open
  std::string call;         // open, adopt, write, truncate, fallocate, fsync, fdatasync, sync,
                            // rename, unlink, rmdir, mkdir, link, symlink, close, dup
  std::int64_t result = 0;
  int error = 0;
  bool injected = false;  // failed on purpose, not made
  int fd = -1;
  std::int64_t argument = 0;
  std::int64_t offset = 0;
  std::int64_t length = 0;
  std::uint64_t data_at = 0;
  std::string path;
  std::string path2;

  bool made() const { return !injected && result >= 0; }
  // As file_calls.c counts it for KORVANTA_FILE_CALLS_FAIL_FROM: every call but a close, a dup and
  // an open that neither creates, truncates nor opens for writing.
  bool changes_disk() const;
  // "#12 rename /root/a -> /root/b"
  std::string label() const;
};

struct Recording {
  std::vector<FileCall> calls;
  std::string data;  // the bytes written, in the order of the writes
};

// The log and its ".data" file; a line that does not read throws.
Recording read_recording(const std::filesystem::path& log);

enum class Survival : std::uint8_t { synced, names_as_made };
std::string_view survival_name(Survival survival);

class Disk {
 public:
  // The folder as it stands, taken as all of it on the disk.
  static Disk of_folder(const std::filesystem::path& root);

  // Follows one call; the reason when the model cannot.
  std::optional<std::string> apply(const FileCall& call, const Recording& recording);

  // Replaces the root's contents with what a power cut now would leave of them.
  void write_state(Survival survival) const;

  // How many times the state of each form has changed: two cuts with the same number leave the same.
  std::uint64_t version(Survival survival) const;

  const std::filesystem::path& root() const { return root_; }

 private:
  struct Node {
    bool folder = false;
    std::string bytes, synced_bytes;
    std::map<std::string, std::size_t> entries, synced_entries;
  };
  struct Place {
    std::size_t folder = 0;
    std::string name;
  };

  static Node folder_node();
  std::optional<std::size_t> find(const std::string& path) const;
  // The folder that holds the path and the path's last name; none outside the root.
  std::optional<Place> place_of(const std::string& path) const;
  std::optional<std::string> apply_made(const FileCall& call, const Recording& recording);
  void sync_node(std::size_t node);
  void write_folder(std::size_t node, const std::filesystem::path& at, Survival survival, int depth) const;

  std::filesystem::path root_;
  std::vector<Node> nodes_;
  std::map<int, std::size_t> descriptors_;
  std::uint64_t synced_version_ = 0;
  std::uint64_t names_version_ = 0;
};

// One cut state being checked: after which call (none: before the first), in which form.
struct Cut {
  const FileCall* after = nullptr;
  Survival survival = Survival::synced;
  std::string label() const;
};

// Replays the recording over `start` and, at every cut whose state differs from the one before
// (and at the end), writes the state into the root and asks `check`, which answers what is wrong
// with it, if anything. Answers every finding, each with its cut, and the replay's own refusal.
std::vector<std::string> run_cuts(Disk start, const Recording& recording,
                                  const std::function<std::optional<std::string>(const Cut&)>& check);

}  // namespace korvanta::desktop::harness::power_cut
