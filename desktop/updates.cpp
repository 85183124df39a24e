/*
 * Connects the update commands with the updater: it builds the process's configuration from
 * checked settings, asks the service for a release and turns the answer into the text for the
 * caller. An outcome has three forms that must stay apart: an error, a success holding nothing
 * because no newer version is offered, and a success holding an offer.
 */
#include "desktop/updates.hpp"

#include <memory>

#include <fmt/format.h>

#include "base/json.hpp"
#include "desktop/log.hpp"
#include "desktop/startup.hpp"
#include "desktop/updater/installer.hpp"
#include "desktop/updater/release.hpp"

namespace korvanta::desktop {

namespace {

const updater::Platform this_platform{app_version, os_name, arch_name, "bin"};

// The text is logged first, because the return moves it away.
CommandError update_failed(std::string text) {
  write_log("ERROR", fmt::format("update: {}", text));
  return command_error_with_message(CommandErrorKind::Update, "update_failed", std::move(text));
}

// The check both commands start with; nothing of it is kept between commands.
std::expected<std::optional<updater::UpdateOffer>, CommandError> ask_update_service(const AppState& state) {
  const auto& config = state.update_service();
  // Does not go through update_failed, so an unconfigured process writes no ERROR line here.
  if (!config) return std::unexpected(command_error_new(CommandErrorKind::Update, "update_failed", "updates are not configured"));
  auto offer = updater::check_release(updater::HttpsClient(config->service.ca_file), config->service, this_platform);
  if (!offer) return std::unexpected(update_failed(std::move(offer).error()));
  return std::move(*offer);
}

}  // namespace

std::optional<UpdateServiceConfig> update_service_config(const updater::UpdateSettings& settings,
                                                         std::optional<std::filesystem::path> program_file,
                                                         std::vector<std::string> arguments) {
  auto service = updater::checked_update_config(settings);
  if (!service) return std::nullopt;
  std::optional<updater::InstallTarget> install;
  // Without a program file the configuration can still check for updates, but it carries no
  // install target.
  if (program_file) {
    install = updater::InstallTarget{std::move(*program_file), std::move(arguments),
                                     std::make_shared<updater::ProgramFileInstaller>()};
  }
  return UpdateServiceConfig{std::move(*service), std::move(install)};
}

std::string update_info_text(const std::optional<UpdateInfo>& info) {
  if (!info) return "null";
  OrderedJson value = OrderedJson::object();
  value["version"] = info->version;
  value["date"] = info->date;
  value["notes"] = info->notes;
  return to_compact_text(value);
}

std::expected<std::optional<UpdateInfo>, CommandError> update_check(const AppState& state) {
  auto offer = TRY(ask_update_service(state));
  if (!offer) return std::nullopt;
  // Only these three fields leave the function; the rest of the offer is dropped, so installing
  // has to ask the service again.
  return UpdateInfo{std::move(offer->version), offer->date, std::move(offer->notes)};
}

}  // namespace korvanta::desktop
