// What the running window offers the command layer: opening files and folders with the desktop's
// default application (GIO) and the file dialogs. The command layer adapts it to its own
// interface, so this library needs nothing of it.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "desktop/shell/file_dialogs.hpp"

namespace korvanta::desktop::shell {

class ShellServices {
 public:
  explicit ShellServices(std::unique_ptr<FileDialogs> dialogs) : dialogs_(std::move(dialogs)) {}

  // Does not wait for the opened program; the error is GIO's own text.
  std::expected<void, std::string> open_path(const std::filesystem::path& path);

  FileDialogs& dialogs() { return *dialogs_; }

 private:
  std::unique_ptr<FileDialogs> dialogs_;
};

}  // namespace korvanta::desktop::shell
