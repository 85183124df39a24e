// What the commands reach of the running window: the opener over GIO and the file dialogs.
#pragma once

#include <memory>

#include "desktop/app_handle.hpp"
#include "desktop/shell/file_dialogs.hpp"

namespace korvanta::desktop::shell {

class ShellAppHandle final : public AppHandle {
 public:
  explicit ShellAppHandle(std::unique_ptr<FileDialogs> dialogs) : dialogs_(std::move(dialogs)) {}

  std::expected<void, std::string> open_path(const std::filesystem::path& path) override;

  FileDialogs& dialogs() { return *dialogs_; }

 private:
  std::unique_ptr<FileDialogs> dialogs_;
};

}  // namespace korvanta::desktop::shell
