// What the commands need of the running shell, behind one small interface: the window's shell
// implements it over GTK/GIO, the test harness without a window. Each shell service is added here
// by the command that first needs it.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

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
};

}  // namespace korvanta::desktop
