// What the commands need of the running shell, behind one small interface: the window's shell
// implements it over GTK/GIO, the test harness without a window. Each shell service is added here
// by the command that first needs it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/system_failure.hpp"
#include "base/expected.hpp"
#include "desktop/command_error.hpp"
#include "desktop/file_dialog.hpp"

namespace korvanta::desktop {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Opens a file or folder with the desktop's default application and does not wait for it.
  // The failure is the opener's own text.
  virtual SystemResult<void> open_path(const std::filesystem::path& path) = 0;

  // The folder of the program's resources: the folder of its executable, where the build and the
  // installation place the licence notices.
  virtual SystemResult<std::filesystem::path> resource_folder();

  // Shows the dialog and waits for the user. Commands call it through the four helpers below,
  // which hold the answer to its kind.
  virtual DialogChoice show_file_dialog(const FileDialog& dialog) = 0;

  // Sends the event "korvanta:<name>" to the page with the payload, a JSON text the caller wrote.
  // Callable from any thread; a page that is gone misses it, which nobody needs to hear of.
  virtual void emit(std::string_view name, std::string_view payload_json) = 0;

  // The file dialogs, each answering none when the user cancelled. They wait for the user, so only
  // asynchronous commands call them, and never with a StoreGuard alive: every other command would
  // wait for the store meanwhile. A choice that is no local file is local_file_path's refusal.
  Expected<std::optional<std::filesystem::path>, CommandError> choose_file(std::optional<std::string> title,
                                                                           std::vector<FileFilter> filters);
  // The entries as chosen, not yet turned into paths: an import turns each in its turn, so the
  // files before an entry that is no local file are handled all the same.
  DialogChoice choose_files(std::optional<std::string> title, std::vector<FileFilter> filters);
  Expected<std::optional<std::filesystem::path>, CommandError> choose_save_path(std::optional<std::string> title,
                                                                                std::string proposed_name,
                                                                                std::vector<FileFilter> filters);
  Expected<std::optional<std::filesystem::path>, CommandError> choose_folder(std::optional<std::string> title);

 private:
  Expected<std::optional<std::filesystem::path>, CommandError> choose_one(FileDialog dialog);
};

// The local file a chosen entry names: a file:// URI without a host or with "localhost". Anything
// else (another scheme, another host, a URI that does not decode to a path) is {io,
// "invalid_path", "URL is not a valid path"}.
Expected<std::filesystem::path, CommandError> local_file_path(std::string_view uri);

// The file:// URI of an absolute path, as the desktop's dialogs name a local file; every byte of
// the name survives the way back through local_file_path.
std::string file_uri(const std::filesystem::path& path);

}  // namespace korvanta::desktop
