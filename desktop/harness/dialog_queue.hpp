// The harness's answers to the commands' file dialogs. The test queues them ahead ({"dialog":
// ANSWER} on standard input, POST /harness/dialog over HTTP); each dialog takes the next one, and a
// dialog that finds the queue empty is cancelled.
#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "base/expected.hpp"
#include "base/json_value.hpp"
#include "desktop/file_dialog.hpp"
#include "desktop/harness/invalid_request.hpp"

namespace korvanta::desktop::harness {

class DialogQueue {
 public:
  // ANSWER is null (a cancel), an entry or a non-empty array of entries. An entry is an absolute
  // path (queued as its file:// URI) or any URI, kept as it is: a desktop's dialog may answer a
  // location that is no local file ("sftp://host/a.jpg", "file://server/share/a.pdf"), and the
  // command is what refuses it. Anything else is refused with the reason, and nothing is queued.
  Expected<void, InvalidRequest> push(const Json& answer);

  // The next answer; a cancel when none is queued.
  DialogChoice next();

 private:
  std::mutex mutex_;
  std::deque<DialogChoice> queue_;
};

// How a dialog is reported: {"kind":"open"|"save"|"folder","multiple":B,"title":T,"filters":
// [{"name":N,"extensions":[...]}],"proposed_name":N}, compact, null or [] where unset.
std::string dialog_report(const FileDialog& dialog);

}  // namespace korvanta::desktop::harness
