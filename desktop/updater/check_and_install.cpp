/*
 * Turns a release offer into an answer for the page or into an installed program. Both commands
 * ask the update service afresh; the installation then backs up the database, downloads the
 * package, closes the database, swaps the program file and restarts. That order keeps the database
 * usable during the download and leaves it closed for the swap. Failures after the close reopen
 * the database before they are answered.
 */
#include "desktop/updater/check_and_install.hpp"

#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "base/json.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/log.hpp"
#include "desktop/startup.hpp"
#include "desktop/updater/installer.hpp"
#include "desktop/updater/package.hpp"
#include "desktop/updater/release.hpp"
#include "store/backup/update_backup.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::desktop {

namespace {

const updater::Platform this_platform{app_version, os_name, arch_name, "bin"};

// Logs the text first, because the return moves it into the error.
CommandError update_failed(SystemFailure failure) {
  write_log("ERROR", fmt::format("update: {}", failure.text));
  return command_error(CommandErrorKind::Update, "update_failed", std::move(failure.text));
}

// The check both commands start with; nothing of it is kept between commands.
Expected<std::optional<updater::UpdateOffer>, CommandError> ask_update_service(const AppState& state) {
  // Three outcomes: an error, an empty optional when nothing newer is offered, or the offer. A
  // missing configuration is answered without a log line, while a failed check is logged by
  // update_failed.
  const auto& config = state.update_service();
  if (!config) return std::unexpected(command_error(CommandErrorKind::Update, "update_failed", "updates are not configured"));
  auto offer = updater::check_release(updater::HttpsClient(config->service.ca_file), config->service, this_platform);
  if (!offer) return std::unexpected(update_failed(std::move(offer).error()));
  return std::move(*offer);
}

// A page that misses an event only misses a progress display.
void emit_progress(AppHandle& app, UpdatePhase phase, std::uint64_t downloaded, std::optional<std::uint64_t> total) {
  app.emit(kUpdateProgressEvent, to_compact_text(OrderedJson(UpdateProgress{phase, downloaded, total})));
}

}  // namespace

std::optional<UpdateServiceConfig> update_service_config(const updater::UpdateSettings& settings,
                                                         std::optional<std::filesystem::path> program_file,
                                                         std::vector<std::string> arguments) {
  auto service = updater::checked_update_config(settings);
  if (!service) return std::nullopt;
  // Without a program file the target stays empty: checks still work, but update_install stops
  // before its backup.
  std::optional<updater::InstallTarget> install;
  if (program_file) {
    install = updater::InstallTarget{std::move(*program_file), std::move(arguments),
                                     std::make_shared<updater::ProgramFileInstaller>()};
  }
  return UpdateServiceConfig{std::move(*service), std::move(install)};
}

std::string update_info_text(const std::optional<UpdateInfo>& info) { return to_compact_text(OrderedJson(info)); }

// Passes on only what the page shows; the rest of the offer stays here, and update_install fetches
// its own.
Expected<std::optional<UpdateInfo>, CommandError> update_check(const AppState& state) {
  auto offer = TRY(ask_update_service(state));
  if (!offer) return std::nullopt;
  return UpdateInfo{std::move(offer->version), offer->date, std::move(offer->notes)};
}

std::filesystem::path update_backup_folder(const AppState& state) {
  return state.database_path().parent_path() / "backups" / "vor-update";
}

Expected<void, CommandError> update_install(AppState& state, AppHandle& app) {
  auto offer = TRY(ask_update_service(state));
  if (!offer) return std::unexpected(command_error(CommandErrorKind::Update, "no_update", "no update available"));
  // Dereferencing is sound here, since ask_update_service has already answered an error if there
  // were no configuration.
  const UpdateServiceConfig& config = *state.update_service();
  // Before any backup: a process that cannot replace its program file has nothing to install.
  if (!config.install) return std::unexpected(update_failed({"this program cannot install updates"}));
  const updater::InstallTarget& target = *config.install;

  emit_progress(app, UpdatePhase::backup, 0, std::nullopt);
  // A failed backup ends the installation here, with the program file untouched and the database
  // still open.
  const std::filesystem::path backup = TRY(run_read_body(
      state, [&](store::Store& store) { return store::backup_and_prune(store, update_backup_folder(state)); }));
  write_log("INFO", fmt::format("update {} -> {}: backup {}", app_version, offer->version, backup.string()));

  // The package path is derived from the program file, because the installer later renames one
  // over the other, which works only within one file system.
  const std::filesystem::path package = updater::package_path_for(target.program_file);
  // The public key goes in with the offer, so a package that fails verification comes back as an
  // error and never reaches the installer.
  auto size = updater::fetch_package(
      updater::HttpsClient(config.service.ca_file), *offer, config.service.public_key, package,
      [&app](std::uint64_t downloaded, std::optional<std::uint64_t> total) {
        emit_progress(app, UpdatePhase::download, downloaded, total);
      },
      config.service.max_package_bytes);
  if (!size) return std::unexpected(update_failed(std::move(size).error()));
  // The download is complete, so its size serves as both the count and the total.
  emit_progress(app, UpdatePhase::install, *size, *size);

  // From here on, each failure path has to call reopen_database, or this process would go on
  // without its database.
  close_database(state);
  if (auto replaced = target.installer->replace(package, target.program_file); !replaced) {
    // The package is of no more use. A failed removal is ignored, so that the answer carries the
    // installer's reason.
    std::error_code ignored;
    std::filesystem::remove(package, ignored);
    reopen_database(state);
    return std::unexpected(update_failed(std::move(replaced).error()));
  }
  write_log("INFO", "update installed, restarting");
  // No package is left to remove here: a successful replace has renamed it into the program file.
  if (auto restarted = target.installer->restart(target.program_file, target.arguments); !restarted) {
    // The new program is in place but did not start; this one goes on with its database.
    reopen_database(state);
    return std::unexpected(update_failed(std::move(restarted).error()));
  }
  // Reached only when restart answers success without replacing the process; the database is still
  // closed then.
  return {};
}

}  // namespace korvanta::desktop
