/*
 * Turns each opened path, file dialog and event into one tagged report line, and answers dialogs
 * from the queue after reporting them.
 */
#include "desktop/harness/harness_app.hpp"

#include <fmt/format.h>

#include "base/json.hpp"

namespace korvanta::desktop::harness {

Expected<void, std::string> HarnessApp::open_path(const std::filesystem::path& path) {
  report("open", path.string());
  return {};
}

DialogChoice HarnessApp::show_file_dialog(const FileDialog& dialog) {
  report("dialog", dialog_report(dialog));
  return dialogs_.next();
}

void HarnessApp::emit(std::string_view name, std::string_view payload_json) {
  // payload_json is inserted as it stands, so it must already be valid JSON; the name is encoded
  // here.
  report("event", fmt::format("{{\"name\":{},\"payload\":{}}}", json_string_text(name), payload_json));
}

void HarnessApp::report(std::string_view what, std::string_view text) {
  std::lock_guard lock(report_mutex_);
  reports_ << "korvanta-harness: " << what << ' ' << text << '\n' << std::flush;
}

}  // namespace korvanta::desktop::harness
