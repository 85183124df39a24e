// File dialogs of the window: GtkFileChooserNative (the desktop's portal dialog where there is
// one), modal over the main window.
#pragma once

#include <gtk/gtk.h>

#include "desktop/shell/file_dialogs.hpp"

namespace korvanta::desktop::shell {

class GtkFileDialogs final : public FileDialogs {
 public:
  // The dialogs are transient for `parent`, which must outlive this object.
  explicit GtkFileDialogs(GtkWindow* parent) : parent_(parent) {}

  // Called from a worker thread: the dialog runs on the main loop and the caller waits for the
  // choice. Called on the main loop itself, the dialog runs in a nested loop.
  std::optional<std::vector<std::filesystem::path>> pick_files(const DialogOptions& options, bool multiple) override;
  std::optional<std::filesystem::path> pick_folder(const DialogOptions& options) override;
  std::optional<std::filesystem::path> pick_save_file(const DialogOptions& options) override;

 private:
  std::optional<std::vector<std::filesystem::path>> run(GtkFileChooserAction action, const DialogOptions& options,
                                                        bool multiple);
  GtkWindow* parent_;
};

}  // namespace korvanta::desktop::shell
