#include "desktop/harness/dialog_queue.hpp"

#include <glib.h>

#include <fmt/format.h>

#include "base/error.hpp"

namespace korvanta::desktop::harness {
namespace {

std::expected<std::filesystem::path, std::string> entry_path(const Json& entry) {
  if (!entry.is_string()) {
    return std::unexpected(std::string("a dialog answer is null, an entry (a path or a file:// URL) or an array of entries"));
  }
  const std::string text = entry.get<std::string>();
  if (text.starts_with("file:")) {
    GError* error = nullptr;
    gchar* host = nullptr;
    gchar* name = g_filename_from_uri(text.c_str(), &host, &error);
    const bool local = host == nullptr || g_strcmp0(host, "localhost") == 0;
    g_free(host);
    if (name == nullptr || !local) {
      const std::string reason = error != nullptr ? error->message : "it names another host";
      g_clear_error(&error);
      g_free(name);
      return std::unexpected(fmt::format("the dialog entry {} is no local file URL: {}", json_string_text(text), reason));
    }
    std::filesystem::path path(name);
    g_free(name);
    return path;
  }
  if (!text.starts_with('/')) {
    return std::unexpected(fmt::format("the dialog entry {} is no absolute path", json_string_text(text)));
  }
  return std::filesystem::path(text);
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

std::expected<void, std::string> DialogQueue::push(const Json& answer) {
  Answer paths;
  if (answer.is_array()) {
    if (answer.empty()) return std::unexpected(std::string("an array of dialog entries holds at least one"));
    paths.emplace();
    for (const Json& entry : answer) paths->push_back(TRY(entry_path(entry)));
  } else if (!answer.is_null()) {
    paths.emplace(1, TRY(entry_path(answer)));
  }
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(paths));
  return {};
}

DialogQueue::Answer DialogQueue::next() {
  Answer answer;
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
  report["title"] = dialog.title ? OrderedJson(*dialog.title) : OrderedJson(nullptr);
  report["filters"] = std::move(filters);
  report["proposed_name"] = dialog.proposed_name ? OrderedJson(*dialog.proposed_name) : OrderedJson(nullptr);
  return to_compact_text(report);
}

}  // namespace korvanta::desktop::harness
