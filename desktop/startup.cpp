#include "desktop/startup.hpp"

#include <system_error>

#include <fmt/format.h>

#include "base/app_folders.hpp"
#include "desktop/log.hpp"
#include "desktop/panic_hook.hpp"

namespace korvanta::desktop {

namespace fs = std::filesystem;

Expected<fs::path, std::string> resolve_data_folder(const StartupOptions& options) {
  if (options.data_dir) {
    std::error_code ec;
    fs::path folder = fs::absolute(*options.data_dir, ec);
    if (ec) return std::unexpected(fmt::format("cannot resolve the data folder {}: {}", options.data_dir->string(), ec.message()));
    return folder;
  }
  auto folder = application_data_folder();
  if (!folder) return std::unexpected(std::move(folder).error().text);
  return std::move(*folder);
}

std::string start_banner() { return fmt::format("{} {} started ({} {})", product_name, app_version, os_name, arch_name); }

Expected<std::unique_ptr<AppState>, std::string> setup_app(const StartupOptions& options,
                                                               std::unique_ptr<SecretStore> secrets,
                                                               std::unique_ptr<mail::MailTransport> mail) {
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

  return open_app_state(data / "korvanta.db", std::move(secrets), std::move(mail));
}

}  // namespace korvanta::desktop
