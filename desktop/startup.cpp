/*
 * Makes sure the data folder exists, starts the log in a folder below it where that works, and
 * opens the database there into the application state. The order matters because the logs and the
 * database both live in the data folder.
 */
#include "desktop/startup.hpp"

#include <system_error>

#include <fmt/format.h>

#include "base/app_folders.hpp"
#include "base/error.hpp"
#include "desktop/log.hpp"
#include "desktop/panic_hook.hpp"

namespace korvanta::desktop {

namespace fs = std::filesystem;

SystemResult<fs::path> resolve_data_folder(const StartupOptions& options) {
  if (!options.data_dir) return application_data_folder();
  std::error_code ec;
  // A relative folder is resolved against the current directory here, so a later change of
  // directory does not move the data.
  fs::path folder = fs::absolute(*options.data_dir, ec);
  if (ec) {
    return std::unexpected(
        SystemFailure{fmt::format("cannot resolve the data folder {}: {}", options.data_dir->string(), ec.message())});
  }
  return folder;
}

std::string start_banner() { return fmt::format("{} {} started ({} {})", product_name, app_version, os_name, arch_name); }

SystemResult<std::unique_ptr<AppState>> setup_app(const StartupOptions& options, std::unique_ptr<SecretStore> secrets,
                                                  std::unique_ptr<mail::MailTransport> mail) {
  const fs::path data = TRY(resolve_data_folder(options));
  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec || !fs::is_directory(data)) {
    return std::unexpected(SystemFailure{
        fmt::format("cannot create the data folder {}: {}", data.string(), ec ? ec.message() : "not a folder")});
  }

  const fs::path logs = data / "logs";
  fs::create_directory(logs, ec);
  // create_directory returns false without an error when the folder is already there, so ec and
  // is_directory decide instead of its result.
  if (!ec && fs::is_directory(logs) && start_log(logs)) {
    install_panic_hook();
    write_log("INFO", start_banner());
  }

  return open_app_state(data / "korvanta.db", std::move(secrets), std::move(mail));
}

}  // namespace korvanta::desktop
