// What the update commands do: ask the update service for a newer version, and install it.
// Every failure of the service, the download or the installation is {kind "update", code
// "update_failed"} with its text, logged as "update: {text}" at ERROR; without a configuration
// nothing is asked and the answer is "updates are not configured".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/enum_table.hpp"
#include "base/expected.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/app_state.hpp"
#include "desktop/command_error.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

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

// {version, date, notes} (the field list below), or null when nothing newer is offered.
std::string update_info_text(const std::optional<UpdateInfo>& info);

// The steps of an installation the page is told of.
enum class UpdatePhase : std::uint8_t { backup, download, install };
inline constexpr auto kUpdatePhaseKeys = key_table<UpdatePhase>("backup", "download", "install");

// What the page hears of an installation under kUpdateProgressEvent; the total is none while the
// size is not known.
struct UpdateProgress {
  UpdatePhase phase = UpdatePhase::backup;
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
};
inline constexpr std::string_view kUpdateProgressEvent = "update-progress";

// None when nothing newer is offered.
Expected<std::optional<UpdateInfo>, CommandError> update_check(const AppState& state);

// The pre-update backups, in the data folder beside the database.
std::filesystem::path update_backup_folder(const AppState& state);

// Checks again, takes a verified backup into update_backup_folder (the three newest kept),
// downloads and verifies the package, closes the database and puts the package in place of the
// program file, then starts the program again. The page hears "update-progress" (UpdateProgress)
// for the backup, every chunk and the install. Comes back only with the reason
// it could not (the database reopened when it was already closed), or from an installer that only
// stands in for one.
Expected<void, CommandError> update_install(AppState& state, AppHandle& app);

}  // namespace korvanta::desktop

namespace korvanta::store {

template <>
struct EnumKeys<desktop::UpdatePhase> {
  static constexpr const auto& keys = desktop::kUpdatePhaseKeys;
};

template <>
struct RecordFields<desktop::UpdateInfo> {
  using V = desktop::UpdateInfo;
  static constexpr std::string_view name = "UpdateInfo";
  static constexpr std::tuple fields{member_field<&V::version>("version"), member_field<&V::date>("date"),
                                     member_field<&V::notes>("notes")};
};

template <>
struct RecordFields<desktop::UpdateProgress> {
  using V = desktop::UpdateProgress;
  static constexpr std::string_view name = "UpdateProgress";
  static constexpr std::tuple fields{member_field<&V::phase>("phase"), member_field<&V::downloaded>("downloaded"),
                                     member_field<&V::total>("total")};
};

}  // namespace korvanta::store
