// What the update commands do: ask the update service for a newer version, and install it.
// Every failure of the service, the download or the installation is {kind "update", code
// "update_failed"} with its text, logged as "update: {text}" at ERROR; without a configuration
// nothing is asked and the answer is "updates are not configured".
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/app_state.hpp"
#include "desktop/command_error.hpp"

namespace korvanta::desktop {

// A process's update configuration: none unless the settings pass the check. `program_file` is
// the executable as resolved once at start-up, started again with `arguments` after an update;
// without it the process never installs.
std::optional<UpdateServiceConfig> update_service_config(const updater::UpdateSettings& settings,
                                                         std::optional<std::filesystem::path> program_file,
                                                         std::vector<std::string> arguments);

struct UpdateInfo {
  std::string version;
  // Seconds since the Unix epoch.
  std::optional<std::int64_t> date;
  std::optional<std::string> notes;
};

// {version, date, notes}, or null when nothing newer is offered.
std::string update_info_text(const std::optional<UpdateInfo>& info);

// None when nothing newer is offered.
std::expected<std::optional<UpdateInfo>, CommandError> update_check(const AppState& state);

}  // namespace korvanta::desktop
