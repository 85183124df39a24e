// File dialogs of the window: GtkFileChooserNative (the desktop's portal dialog where there is
// one), modal over the main window.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "desktop/file_dialog.hpp"

namespace korvanta::desktop::shell {

class GtkFileDialogs {
 public:
  // The dialogs are transient for `parent`, which must outlive this object.
  explicit GtkFileDialogs(GtkWindow* parent) : parent_(parent) {}

  // The chosen locations as URIs, none when the user cancelled. Called from a worker thread, the
  // dialog runs on the main loop and the caller waits for the choice; called on the main loop
  // itself, the dialog runs in a nested loop.
  DialogChoice show(const FileDialog& dialog);

 private:
  GtkWindow* parent_;
};

// The pattern of GTK's file filters for one extension, matched regardless of case ("jpg" becomes
// "*.[jJ][pP][gG]"): GTK's own patterns are case-sensitive, and cameras write "IMG_0001.JPG".
std::string extension_pattern(std::string_view extension);

}  // namespace korvanta::desktop::shell
