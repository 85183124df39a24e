// A file dialog as a command asks for it: the window shows it natively, the test harness answers
// it from its queue. Plain data, so the shell can take it without knowing the command layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvanta::desktop {

struct FileFilter {
  std::string name;                     // "PDF und Bilder"
  std::vector<std::string> extensions;  // without the dot, matched regardless of case: "pdf", "jpg"
};

enum class FileDialogKind : std::uint8_t { Open, Save, Folder };

struct FileDialog {
  FileDialogKind kind = FileDialogKind::Open;
  bool multiple = false;                     // open dialogs: several files may be chosen
  std::optional<std::string> title;          // none: the system's default
  std::vector<FileFilter> filters;           // open and save dialogs
  std::optional<std::string> proposed_name;  // save dialogs
};

// What a dialog answers: the chosen locations in the dialog's order, each a URI as the desktop
// names it: "file:///home/ina/Haube%20links.jpg" for a local file, anything else (another scheme,
// a file:// URI of another host) for a location that is no local file, which a desktop's dialog
// may offer and which the commands refuse. None: the user cancelled.
using DialogChoice = std::optional<std::vector<std::string>>;

}  // namespace korvanta::desktop
