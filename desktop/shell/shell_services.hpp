// What the running window offers the command layer: opening files and folders with the desktop's
// default application (GIO), the file dialogs, and events to the page. The command layer adapts
// it to its own interface, so this library needs nothing of it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/system_failure.hpp"
#include "base/expected.hpp"
#include "desktop/file_dialog.hpp"
#include "desktop/shell/gtk_file_dialogs.hpp"
#include "desktop/shell/main_window.hpp"

namespace korvanta::desktop::shell {

class ShellServices {
 public:
  // The window must outlive this object.
  explicit ShellServices(MainWindow& window) : window_(window), dialogs_(window.window()) {}

  // Does not wait for the opened program; the error is GIO's own text.
  SystemResult<void> open_path(const std::filesystem::path& path);

  // See GtkFileDialogs::show.
  DialogChoice show_file_dialog(const FileDialog& dialog) {
    return dialogs_.show(dialog);
  }

  // See MainWindow::emit.
  void emit(std::string_view name, std::string_view payload_json) { window_.emit(name, payload_json); }

 private:
  MainWindow& window_;
  GtkFileDialogs dialogs_;
};

}  // namespace korvanta::desktop::shell
