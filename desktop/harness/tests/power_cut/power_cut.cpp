/*
 * Replays recorded file calls on an in-memory tree and writes back into the real root what a power
 * cut after a given call would leave. The tree is a vector of nodes addressed by index, with the
 * root at 0; folder entries and open descriptors both hold such indexes, so a renamed or unlinked
 * file stays reachable through its descriptor. Calls change the live bytes and entries, and a
 * flush copies them to the synced ones. Two counters tell run_cuts which form may have changed.
 * Calls must be applied in log order, since descriptor numbers are reused.
 */
#include "desktop/harness/tests/power_cut/power_cut.hpp"

#include <fcntl.h>
#include <linux/falloc.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace korvanta::desktop::harness::power_cut {

namespace fs = std::filesystem;

namespace {

// Throws when the file cannot be opened. An empty file sets the failbit of `text`, which does no
// harm: str() still answers an empty string.
std::string whole_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// %25, %09 and %0A back to '%', tab and line feed.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "%0A" at the very end still decodes, as 0 + 2 < 3; a '%' with fewer than two characters
    // behind it is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Empty fields are kept: "a\t\tb" gives three, so an empty path2 at the end of a line still
// counts. The views point into the line, which must outlive them.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

// std::stoll throws on an empty or non-numeric field, which ends the reading of the log.
std::int64_t number(std::string_view text) { return std::stoll(std::string(text)); }

}  // namespace

Disk::Node Disk::folder_node() {
  Node node;
  node.folder = true;
  return node;
}

namespace {

}  // namespace

std::string FileCall::label() const {
  std::string text = "#" + std::to_string(count) + " " + call + " " + path;
  if (!path2.empty()) text += " -> " + path2;
  if (injected) text += " (failed on purpose)";
  return text;
}

bool FileCall::changes_disk() const {
  if (call == "close" || call == "dup" || call == "adopt") return false;
  if (call != "open") return true;
  // O_RDONLY is 0 on Linux and cannot be tested as a bit, so the access mode is masked out and
  // compared.
  return (argument & (O_CREAT | O_TRUNC)) != 0 || (argument & O_ACCMODE) != O_RDONLY;
}

Recording read_recording(const fs::path& log) {
  Recording recording;
  std::istringstream lines(whole_file(log));
  for (std::string line; std::getline(lines, line);) {
    // Split before the paths are unescaped, so that a tab inside a path, logged as %09, does not
    // shift the fields after it.
    const auto f = fields_of(line);
    if (f.size() != 12) throw std::runtime_error("a log line of " + std::to_string(f.size()) + " fields: " + line);
    FileCall call;
    call.count = static_cast<std::uint64_t>(number(f[0]));
    call.call = std::string(f[1]);
    call.result = number(f[2]);
    call.error = static_cast<int>(number(f[3]));
    call.injected = f[4] == "1";
    call.fd = static_cast<int>(number(f[5]));
    call.argument = number(f[6]);
    call.offset = number(f[7]);
    call.length = number(f[8]);
    call.data_at = static_cast<std::uint64_t>(number(f[9]));
    call.path = unescaped(f[10]);
    call.path2 = unescaped(f[11]);
    recording.calls.push_back(std::move(call));
  }
  recording.data = whole_file(log.string() + ".data");
  return recording;
}

std::string_view survival_name(Survival survival) {
  return survival == Survival::synced ? "synced only" : "names as made, bytes as synced";
}

Disk Disk::of_folder(const fs::path& root) {
  Disk disk;
  // find compares paths with the root as text, so the root is resolved once here and recorded
  // paths must use the same spelling.
  disk.root_ = fs::canonical(root);
  disk.nodes_.push_back(folder_node());
  // Folders before their contents: a folder's node exists when its entries are read.
  std::vector<std::pair<fs::path, std::size_t>> pending = {{disk.root_, 0}};
  while (!pending.empty()) {
    const auto [folder, node] = pending.back();
    pending.pop_back();
    for (const auto& entry : fs::directory_iterator(folder)) {
      // symlink_status looks at the entry itself; following the link would hide it from the check
      // below.
      const fs::file_status status = entry.symlink_status();
      if (fs::is_symlink(status)) throw std::runtime_error("a link the replay cannot follow: " + entry.path().string());
      Node child;
      child.folder = fs::is_directory(status);
      if (!child.folder) child.bytes = child.synced_bytes = whole_file(entry.path());
      const std::size_t id = disk.nodes_.size();
      disk.nodes_.push_back(std::move(child));
      const std::string name = entry.path().filename().string();
      // Reached by index again, because the push_back above may have moved the nodes. The entry
      // goes into both maps, since the starting state counts as flushed.
      disk.nodes_[node].entries[name] = id;
      disk.nodes_[node].synced_entries[name] = id;
      if (disk.nodes_[id].folder) pending.emplace_back(entry.path(), id);
    }
  }
  return disk;
}

std::optional<std::size_t> Disk::find(const std::string& path) const {
  const std::string& root = root_.native();
  if (path == root) return 0;
  // The added slash keeps a sibling such as "/tmp/r2" from passing as a path below "/tmp/r".
  if (!path.starts_with(root + "/")) return std::nullopt;
  std::size_t node = 0;
  std::string_view rest = std::string_view(path).substr(root.size() + 1);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string name(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (!nodes_[node].folder) return std::nullopt;
    const auto it = nodes_[node].entries.find(name);
    if (it == nodes_[node].entries.end()) return std::nullopt;
    node = it->second;
  }
  return node;
}

// The last name need not exist, only its folder: with the root at "/r", "/r/sub/f" gives the node
// of "/r/sub" and "f". The root itself has no place.
std::optional<Disk::Place> Disk::place_of(const std::string& path) const {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || path == root_.native()) return std::nullopt;
  const auto folder = find(slash == 0 ? "/" : path.substr(0, slash));
  if (!folder || !nodes_[*folder].folder) return std::nullopt;
  return Place{*folder, path.substr(slash + 1)};
}

void Disk::sync_node(std::size_t node) {
  Node& n = nodes_[node];
  if (n.folder) {
    // Just this folder's own entries; the bytes and entries of its children wait for their own
    // flush.
    n.synced_entries = n.entries;
  } else {
    n.synced_bytes = n.bytes;
  }
}

std::optional<std::string> Disk::apply(const FileCall& call, const Recording& recording) {
  if (call.call == "close") {
    // Done whatever the result, since Linux releases the descriptor even when close reports an
    // error. Other calls that failed changed nothing and are skipped.
    descriptors_.erase(call.fd);
    return std::nullopt;
  }
  if (!call.made()) return std::nullopt;
  return apply_made(call, recording);
}

std::optional<std::string> Disk::apply_made(const FileCall& call, const Recording& recording) {
  const std::string& c = call.call;
  auto descriptor = [&]() -> std::optional<std::size_t> {
    const auto it = descriptors_.find(call.fd);
    if (it == descriptors_.end()) return std::nullopt;
    return it->second;
  };
  auto new_node = [&](bool folder) {
    nodes_.push_back(folder ? folder_node() : Node());
    return nodes_.size() - 1;
  };
  if (c == "open" || c == "adopt") {
    // O_TMPFILE contains the O_DIRECTORY bit, so the whole mask is compared; a plain test for a
    // nonzero result would also refuse ordinary opens of folders.
    if ((call.argument & O_TMPFILE) == O_TMPFILE) return "a file without a name (O_TMPFILE)";
    auto node = find(call.path);
    if (!node) {
      const auto place = place_of(call.path);
      if (c == "adopt" || (call.argument & O_CREAT) == 0 || !place) return "a path the replay does not know";
      node = new_node(false);
      nodes_[place->folder].entries[place->name] = *node;
      // Only the form with names as made gains the file, still empty there. Truncation below
      // raises no counter, as neither form shows unsynced bytes.
      ++names_version_;
    } else if (c == "open" && (call.argument & O_TRUNC) != 0 && (call.argument & O_ACCMODE) != O_RDONLY &&
               !nodes_[*node].folder) {
      nodes_[*node].bytes.clear();
    }
    descriptors_[call.fd] = *node;
    return std::nullopt;
  }
  if (c == "dup") {
    const auto it = descriptors_.find(static_cast<int>(call.argument));
    if (it == descriptors_.end()) return "a copy of a descriptor the replay never saw opened";
    descriptors_[call.fd] = it->second;
    return std::nullopt;
  }
  // A truncate with a descriptor is handled here, one by path further down.
  if (c == "write" || c == "fallocate" || c == "fsync" || c == "fdatasync" || (c == "truncate" && call.fd >= 0)) {
    const auto node = descriptor();
    if (!node) return "a descriptor the replay never saw opened";
    Node& n = nodes_[*node];
    if (c == "fsync" || c == "fdatasync") {
      sync_node(*node);
      ++synced_version_;
      // Both counters rise because both forms are written with synced bytes, so a file's flush
      // shows in each.
      ++names_version_;
      return std::nullopt;
    }
    if (n.folder) return "a write to a folder";
    const auto end = static_cast<std::size_t>(call.offset + call.length);
    if (c == "write") {
      // std::string::replace would quietly take fewer bytes when the data ends early and so
      // shorten the file; the check refuses instead.
      if (call.data_at + static_cast<std::uint64_t>(call.length) > recording.data.size()) return "bytes not recorded";
      // A gap becomes zeros: one byte at offset 4 of a two-byte file gives end 5, so bytes 2 and 3
      // are zero.
      if (n.bytes.size() < end) n.bytes.resize(end, '\0');
      n.bytes.replace(static_cast<std::size_t>(call.offset), static_cast<std::size_t>(call.length), recording.data,
                      call.data_at, static_cast<std::size_t>(call.length));
    } else if (c == "truncate") {
      n.bytes.resize(static_cast<std::size_t>(call.length), '\0');
    } else if (call.argument == 0) {
      if (n.bytes.size() < end) n.bytes.resize(end, '\0');
    } else if (call.argument != FALLOC_FL_KEEP_SIZE) {
      return "an fallocate mode the replay does not model";
    }
    return std::nullopt;
  }
  if (c == "truncate") {
    const auto node = find(call.path);
    if (!node || nodes_[*node].folder) return "a path the replay does not know";
    nodes_[*node].bytes.resize(static_cast<std::size_t>(call.length), '\0');
    return std::nullopt;
  }
  if (c == "sync") {
    for (std::size_t i = 0; i < nodes_.size(); ++i) sync_node(i);
    ++synced_version_;
    ++names_version_;
    return std::nullopt;
  }
  if (c == "rename") {
    // RENAME_NOREPLACE needs no case of its own, since only renames that succeeded get this far.
    if ((call.argument & RENAME_EXCHANGE) != 0) return "an exchange of two names";
    const auto from = place_of(call.path);
    if (!from) return "a rename from outside the root";
    const auto it = nodes_[from->folder].entries.find(from->name);
    if (it == nodes_[from->folder].entries.end()) return "a rename of a name the replay does not know";
    const std::size_t node = it->second;
    const auto to = place_of(call.path2);
    if (to && to->folder == from->folder && to->name == from->name) return std::nullopt;
    nodes_[from->folder].entries.erase(it);
    // A target outside the root just makes the name vanish. A file already under the target name
    // loses that entry, but its node stays for descriptors that hold it.
    if (to) nodes_[to->folder].entries[to->name] = node;
    ++names_version_;
    return std::nullopt;
  }
  if (c == "unlink" || c == "rmdir") {
    const auto place = place_of(call.path);
    if (!place || nodes_[place->folder].entries.erase(place->name) == 0) return "a removal the replay does not know";
    ++names_version_;
    return std::nullopt;
  }
  if (c == "mkdir") {
    const auto place = place_of(call.path);
    if (!place) return "a folder made where the replay knows none";
    // The right side of the assignment runs first (C++17), so new_node may move the vector before
    // nodes_ is indexed on the left.
    nodes_[place->folder].entries[place->name] = new_node(true);
    ++names_version_;
    return std::nullopt;
  }
  if (c == "link") {
    const auto node = find(call.path);
    const auto to = place_of(call.path2);
    if (!node || !to) return "a link the replay cannot follow";
    // Both names share one node, so a write or flush through either shows under both.
    nodes_[to->folder].entries[to->name] = *node;
    ++names_version_;
    return std::nullopt;
  }
  return "a call the replay does not model";
}

void Disk::write_folder(std::size_t node, const fs::path& at, Survival survival, int depth) const {
  // Synced entries can date from different moments and form a loop: move b out of a, then a into
  // b, and flush only b, and a's synced entries still list b while b's list a.
  if (depth > 64) throw std::runtime_error("folders nested past 64 levels under " + at.string());
  const Node& folder = nodes_[node];
  for (const auto& [name, child] : survival == Survival::synced ? folder.synced_entries : folder.entries) {
    const fs::path path = at / name;
    if (nodes_[child].folder) {
      fs::create_directory(path);
      write_folder(child, path, survival, depth + 1);
    } else {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      // Synced bytes in both forms; the form chooses only which names appear.
      const std::string& bytes = nodes_[child].synced_bytes;
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + path.string());
    }
  }
}

// The model is held in memory and is not changed here, so the root can be emptied and rewritten at
// each cut and the replay goes on.
void Disk::write_state(Survival survival) const {
  for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
  write_folder(0, root_, survival, 0);
}

std::uint64_t Disk::version(Survival survival) const {
  return survival == Survival::synced ? synced_version_ : names_version_;
}

std::string Cut::label() const {
  return std::string(after != nullptr ? "after " + after->label() : "before the first call") + ", " +
         std::string(survival_name(survival));
}

// `start` is a copy, so the caller's Disk stays as it was, but the folder on disk is overwritten
// and keeps the last state written.
std::vector<std::string> run_cuts(Disk start, const Recording& recording,
                                  const std::function<std::optional<std::string>(const Cut&)>& check) {
  std::vector<std::string> findings;
  Disk& disk = start;
  constexpr std::array kForms = {Survival::synced, Survival::names_as_made};
  std::array<std::optional<std::uint64_t>, kForms.size()> checked;
  auto check_cut = [&](const FileCall* after) {
    for (std::size_t i = 0; i < kForms.size(); ++i) {
      // An empty optional equals no number, so both forms are checked before the first call
      // although both counters are 0. After an unlink only the names form is checked again.
      if (checked[i] == disk.version(kForms[i])) continue;
      checked[i] = disk.version(kForms[i]);
      const Cut cut{after, kForms[i]};
      disk.write_state(cut.survival);
      if (auto finding = check(cut)) findings.push_back(cut.label() + ": " + *finding);
    }
  };
  check_cut(nullptr);
  for (const FileCall& call : recording.calls) {
    if (auto refused = disk.apply(call, recording)) {
      findings.push_back("the replay stops " + call.label() + ": " + *refused);
      // Findings from earlier cuts are kept; later cuts would rest on a model that has lost track.
      return findings;
    }
    check_cut(&call);
  }
  return findings;
}

}  // namespace korvanta::desktop::harness::power_cut
