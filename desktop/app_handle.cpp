#include "desktop/app_handle.hpp"

#include <system_error>

namespace korvanta::desktop {

std::expected<std::filesystem::path, std::string> AppHandle::resource_folder() {
  std::error_code ec;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::unexpected(ec.message());
  return executable.parent_path();
}

}  // namespace korvanta::desktop
