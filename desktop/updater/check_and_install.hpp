// What the update commands do: ask the update service for a newer version, and install it.
// Every failure of the service, the download or the installation is {kind "update", code
// "update_failed"} with its text, logged as "update: {text}" at ERROR; without a configuration
// nothing is asked and the answer is "updates are not configured".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.hpp"
#include "desktop/app_handle.hpp"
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
Expected<std::optional<UpdateInfo>, CommandError> update_check(const AppState& state);

// The pre-update backups, in the data folder beside the database.
std::filesystem::path update_backup_folder(const AppState& state);

// Checks again, takes a verified backup into update_backup_folder (the three newest kept),
// downloads and verifies the package, closes the database and puts the package in place of the
// program file, then starts the program again. The page hears "update-progress" {phase,
// downloaded, total} for the backup, every chunk and the install. Comes back only with the reason
// it could not (the database reopened when it was already closed), or from an installer that only
// stands in for one.
Expected<void, CommandError> update_install(AppState& state, AppHandle& app);

}  // namespace korvanta::desktop
