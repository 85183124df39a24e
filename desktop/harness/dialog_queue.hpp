// The harness's answers to the commands' file dialogs. The test queues them ahead ({"dialog":
// ANSWER} on standard input, POST /harness/dialog over HTTP); each dialog takes the next one, and a
// dialog that finds the queue empty is cancelled.
#pragma once

#include <deque>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/file_dialog.hpp"

namespace korvanta::desktop::harness {

class DialogQueue {
 public:
  using Answer = std::optional<std::vector<std::filesystem::path>>;

  // ANSWER is null (a cancel), an entry (an absolute path or a file:// URL) or a non-empty array
  // of entries. Anything else is refused with the reason, and nothing is queued.
  std::expected<void, std::string> push(const Json& answer);

  // The next answer; a cancel when none is queued.
  Answer next();

 private:
  std::mutex mutex_;
  std::deque<Answer> queue_;
};

// How a dialog is reported: {"kind":"open"|"save"|"folder","multiple":B,"title":T,"filters":
// [{"name":N,"extensions":[...]}],"proposed_name":N}, compact, null or [] where unset.
std::string dialog_report(const FileDialog& dialog);

}  // namespace korvanta::desktop::harness
