/*
 * Builds per-user paths from the environment on each call, without creating or checking anything
 * on disk. Both application folders share one lookup, which asks for the home folder only when the
 * XDG variable gives no absolute path.
 */
#include "base/app_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace korvanta {

namespace fs = std::filesystem;

namespace {

Expected<fs::path, std::string> xdg_folder(const char* variable, const fs::path& below_home,
                                           std::string_view what) {
  // An empty value is not an absolute path either, so it falls back to the home folder.
  if (const char* xdg = std::getenv(variable); xdg != nullptr && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / app_identifier;
  }
  auto home = home_folder();
  if (!home) return std::unexpected(std::string("no home folder to hold the application ") + std::string(what));
  return *home / below_home / app_identifier;
}

}  // namespace

std::optional<fs::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return fs::path(home);
  // The entry belongs to the C library, so its text is copied into a path at once.
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return fs::path(entry->pw_dir);
  }
  return std::nullopt;
}

Expected<fs::path, std::string> application_data_folder() {
  return xdg_folder("XDG_DATA_HOME", fs::path(".local") / "share", "data");
}

Expected<fs::path, std::string> application_cache_folder() {
  return xdg_folder("XDG_CACHE_HOME", ".cache", "cache");
}

}  // namespace korvanta
