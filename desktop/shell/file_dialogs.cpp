/*
 * Plays back prepared dialog answers in the order they were pushed. The pick methods all go
 * through next, which records the options and takes one answer under the mutex, so a test may push
 * answers and read the record while another thread asks.
 */
#include "desktop/shell/file_dialogs.hpp"

namespace korvanta::desktop::shell {

void ScriptedFileDialogs::push(ScriptedAnswer answer) {
  std::lock_guard lock(mutex_);
  // A cancel and an empty list of paths become the same entry.
  queue_.push_back(answer ? std::move(*answer) : std::vector<std::filesystem::path>{});
}

std::vector<DialogOptions> ScriptedFileDialogs::asked() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

std::vector<std::filesystem::path> ScriptedFileDialogs::next(const DialogOptions& options) {
  std::lock_guard lock(mutex_);
  // Recorded before the queue is checked, so a dialog that finds no answer left still shows up in
  // asked().
  asked_.push_back(options);
  if (queue_.empty()) return {};
  std::vector<std::filesystem::path> answer = std::move(queue_.front());
  queue_.pop_front();
  return answer;
}

std::optional<std::vector<std::filesystem::path>> ScriptedFileDialogs::pick_files(const DialogOptions& options,
                                                                                  bool multiple) {
  std::vector<std::filesystem::path> answer = next(options);
  if (answer.empty()) return std::nullopt;
  // The other paths are dropped, not kept for the next dialog: {a, b} gives just a.
  if (!multiple) answer.resize(1);
  return answer;
}

std::optional<std::filesystem::path> ScriptedFileDialogs::pick_folder(const DialogOptions& options) {
  std::vector<std::filesystem::path> answer = next(options);
  if (answer.empty()) return std::nullopt;
  return answer.front();
}

std::optional<std::filesystem::path> ScriptedFileDialogs::pick_save_file(const DialogOptions& options) {
  return pick_folder(options);
}

}  // namespace korvanta::desktop::shell
