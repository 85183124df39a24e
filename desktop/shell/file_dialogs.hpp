// Native file dialogs behind one interface: the window answers them with GtkFileChooserNative,
// tests from a scripted queue. The calls block their caller until the user has chosen, so they
// are made from the worker threads of the asynchronous commands, never from the main loop.
#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace korvanta::desktop::shell {

struct FileFilter {
  std::string name;                   // "Bilder"
  std::vector<std::string> patterns;  // "*.jpg", "*.png"
};

struct DialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::filesystem::path> folder;  // where the dialog starts
  std::string file_name;                        // proposed name (save dialogs)
};

// Each call answers the chosen path(s), or none when the user cancelled.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual std::optional<std::vector<std::filesystem::path>> pick_files(const DialogOptions& options,
                                                                       bool multiple) = 0;
  virtual std::optional<std::filesystem::path> pick_folder(const DialogOptions& options) = 0;
  virtual std::optional<std::filesystem::path> pick_save_file(const DialogOptions& options) = 0;
};

// Answers each dialog with the next scripted answer, in order, whatever kind of dialog it is;
// an empty queue answers "cancelled". Records the options of every dialog it answered.
class ScriptedFileDialogs final : public FileDialogs {
 public:
  // One answer: the chosen paths, or none for a cancel.
  using ScriptedAnswer = std::optional<std::vector<std::filesystem::path>>;

  void push(ScriptedAnswer answer);
  std::vector<DialogOptions> asked() const;

  std::optional<std::vector<std::filesystem::path>> pick_files(const DialogOptions& options, bool multiple) override;
  std::optional<std::filesystem::path> pick_folder(const DialogOptions& options) override;
  std::optional<std::filesystem::path> pick_save_file(const DialogOptions& options) override;

 private:
  // The next answer's paths; empty for a cancel.
  std::vector<std::filesystem::path> next(const DialogOptions& options);

  mutable std::mutex mutex_;
  std::deque<std::vector<std::filesystem::path>> queue_;  // an empty entry is a cancel
  std::vector<DialogOptions> asked_;
};

}  // namespace korvanta::desktop::shell
