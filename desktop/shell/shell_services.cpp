/*
 * Hands the path to the GIO opener and returns its result unchanged, error text included.
 */
#include "desktop/shell/shell_services.hpp"

#include "desktop/shell/gio_opener.hpp"

namespace korvanta::desktop::shell {

Expected<void, std::string> ShellServices::open_path(const std::filesystem::path& path) {
  return open_with_default_application(path);
}

}  // namespace korvanta::desktop::shell
