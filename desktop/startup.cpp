#include "desktop/startup.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "desktop/log.hpp"
#include "desktop/panic_hook.hpp"

namespace korvanta::desktop {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return fs::path(home);
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return fs::path(entry->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

std::expected<fs::path, std::string> resolve_data_folder(const StartupOptions& options) {
  if (options.data_dir) {
    std::error_code ec;
    fs::path folder = fs::absolute(*options.data_dir, ec);
    if (ec) return std::unexpected(fmt::format("cannot resolve the data folder {}: {}", options.data_dir->string(), ec.message()));
    return folder;
  }
  // XDG base directories ignore a relative XDG_DATA_HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / app_identifier;
  }
  auto home = home_folder();
  if (!home) return std::unexpected(std::string("no home folder to hold the application data"));
  return *home / ".local" / "share" / app_identifier;
}

std::string start_banner() { return fmt::format("{} {} started ({} {})", product_name, app_version, os_name, arch_name); }

std::expected<std::unique_ptr<AppState>, std::string> setup_app(const StartupOptions& options,
                                                               std::unique_ptr<SecretStore> secrets) {
  const fs::path data = TRY(resolve_data_folder(options));
  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec || !fs::is_directory(data)) {
    return std::unexpected(fmt::format("cannot create the data folder {}: {}", data.string(),
                                       ec ? ec.message() : "not a folder"));
  }

  const fs::path logs = data / "logs";
  fs::create_directory(logs, ec);
  if (!ec && fs::is_directory(logs) && start_log(logs)) {
    install_panic_hook();
    write_log("INFO", start_banner());
  }

  return open_app_state(data / "korvanta.db", std::move(secrets));
}

}  // namespace korvanta::desktop
