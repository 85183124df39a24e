// The harness's stand-in for the shell: no window and no desktop. It never launches a program and
// shows nothing; what a command would open, ask or tell the page is reported on standard error,
// one line each, written whole and flushed at once:
//   korvanta-harness: open PATH
//   korvanta-harness: dialog {"kind":...}      (see dialog_report; answered from the queue)
//   korvanta-harness: event {"name":N,"payload":P}
#pragma once

#include <mutex>
#include <ostream>
#include <string_view>

#include "desktop/app_handle.hpp"
#include "desktop/harness/dialog_queue.hpp"

namespace korvanta::desktop::harness {

class HarnessApp final : public AppHandle {
 public:
  // `reports` is standard error in the harness.
  explicit HarnessApp(std::ostream& reports) : reports_(reports) {}

  Expected<void, std::string> open_path(const std::filesystem::path& path) override;
  DialogChoice show_file_dialog(const FileDialog& dialog) override;
  void emit(std::string_view name, std::string_view payload_json) override;

  DialogQueue& dialogs() { return dialogs_; }

 private:
  void report(std::string_view what, std::string_view text);

  std::mutex report_mutex_;  // lines of several threads never mix
  std::ostream& reports_;
  DialogQueue dialogs_;
};

}  // namespace korvanta::desktop::harness
