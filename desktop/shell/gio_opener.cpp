/*
 * Turns a path into a file URI and has GIO launch the default application for it. Success speaks
 * for the launch, not for what the application then does.
 */
#include "desktop/shell/gio_opener.hpp"

#include <gio/gio.h>

namespace korvanta::desktop::shell {

Expected<void, std::string> open_with_default_application(const std::filesystem::path& path) {
  GError* error = nullptr;
  // g_filename_to_uri accepts absolute paths only; a relative one is resolved against the current
  // directory.
  gchar* uri = g_filename_to_uri(std::filesystem::absolute(path).c_str(), nullptr, &error);
  if (uri == nullptr) {
    std::string text = error != nullptr ? error->message : "invalid path";
    g_clear_error(&error);
    return std::unexpected(text);
  }
  const gboolean launched = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  g_free(uri);
  if (!launched) {
    std::string text = error != nullptr ? error->message : "no application to open it";
    g_clear_error(&error);
    return std::unexpected(text);
  }
  return {};
}

}  // namespace korvanta::desktop::shell
