// What the commands need of the running shell, behind one small interface: the window's shell
// implements it over GTK/GIO, the test harness without a window. Each shell service is added here
// by the command that first needs it.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/file_dialog.hpp"

namespace korvanta::desktop {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Opens a file or folder with the desktop's default application and does not wait for it.
  // The error is the opener's own text.
  virtual std::expected<void, std::string> open_path(const std::filesystem::path& path) = 0;

  // The folder of the program's resources: the folder of its executable, where the build and the
  // installation place the licence notices.
  virtual std::expected<std::filesystem::path, std::string> resource_folder();

  // Shows the dialog and waits for the user: the chosen paths, none when the user cancelled.
  // Commands call it through the four helpers below, which hold the answer to its kind.
  virtual std::optional<std::vector<std::filesystem::path>> show_file_dialog(const FileDialog& dialog) = 0;

  // Sends the event "korvanta:<name>" to the page with the payload, a JSON text the caller wrote.
  // Callable from any thread; a page that is gone misses it, which nobody needs to hear of.
  virtual void emit(std::string_view name, std::string_view payload_json) = 0;

  // The file dialogs, each answering none when the user cancelled. They wait for the user, so only
  // asynchronous commands call them, and never with a StoreGuard alive: every other command would
  // wait for the store meanwhile.
  std::optional<std::filesystem::path> choose_file(std::optional<std::string> title, std::vector<FileFilter> filters);
  std::optional<std::vector<std::filesystem::path>> choose_files(std::optional<std::string> title,
                                                                 std::vector<FileFilter> filters);
  std::optional<std::filesystem::path> choose_save_path(std::optional<std::string> title, std::string proposed_name,
                                                        std::vector<FileFilter> filters);
  std::optional<std::filesystem::path> choose_folder(std::optional<std::string> title);

 private:
  std::optional<std::filesystem::path> choose_one(FileDialog dialog);
};

}  // namespace korvanta::desktop
