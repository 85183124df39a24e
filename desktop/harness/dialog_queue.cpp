/*
 * Checks a test's dialog answers and turns them into a locked first-in, first-out queue, and
 * renders a dialog's options as JSON. push converts the whole answer before it takes the lock, so
 * a refused entry leaves the queue as it was; next takes from the front. An unset DialogChoice
 * stands for a cancel.
 */
#include "desktop/harness/dialog_queue.hpp"

#include <glib.h>

#include <fmt/format.h>

#include "base/error.hpp"
#include "base/json.hpp"
#include "desktop/app_handle.hpp"

namespace korvanta::desktop::harness {
namespace {

Expected<std::string, InvalidRequest> entry_uri(const Json& entry) {
  if (!entry.is_string()) {
    return std::unexpected(InvalidRequest{"a dialog answer is null, an entry (a path or a URI) or an array of entries"});
  }
  const std::string text = entry.get<std::string>();
  if (text.starts_with('/')) return file_uri(text);
  if (g_uri_peek_scheme(text.c_str()) != nullptr) return text;
  return std::unexpected(
      InvalidRequest{fmt::format("the dialog entry {} is neither an absolute path nor a URI", json_string_text(text))});
}

std::string_view kind_name(FileDialogKind kind) {
  switch (kind) {
    case FileDialogKind::Open: return "open";
    case FileDialogKind::Save: return "save";
    case FileDialogKind::Folder: return "folder";
  }
  return "open";
}

}  // namespace

Expected<void, InvalidRequest> DialogQueue::push(const Json& answer) {
  DialogChoice uris;
  if (answer.is_array()) {
    if (answer.empty()) return std::unexpected(InvalidRequest{"an array of dialog entries holds at least one"});
    // From here the choice is set; a null answer skips both branches and queues the unset choice.
    uris.emplace();
    for (const Json& entry : answer) uris->push_back(TRY(entry_uri(entry)));
  } else if (!answer.is_null()) {
    uris.emplace(1, TRY(entry_uri(answer)));
  }
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(uris));
  return {};
}

DialogChoice DialogQueue::next() {
  DialogChoice answer;
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return answer;
  answer.swap(queue_.front());
  queue_.pop_front();
  return answer;
}

std::string dialog_report(const FileDialog& dialog) {
  OrderedJson filters = OrderedJson::array();
  for (const FileFilter& filter : dialog.filters) {
    OrderedJson one;
    one["name"] = filter.name;
    one["extensions"] = filter.extensions;
    filters.push_back(std::move(one));
  }
  OrderedJson report;
  report["kind"] = kind_name(dialog.kind);
  report["multiple"] = dialog.multiple;
  // An unset title is written as null, so the key is present in every report.
  report["title"] = dialog.title ? OrderedJson(*dialog.title) : OrderedJson(nullptr);
  report["filters"] = std::move(filters);
  report["proposed_name"] = dialog.proposed_name ? OrderedJson(*dialog.proposed_name) : OrderedJson(nullptr);
  return to_compact_text(report);
}

}  // namespace korvanta::desktop::harness
