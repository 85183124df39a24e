// The system commands: the state of the application and its database, creating the workspace,
// the update status and the front end's own error reports.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/app_handle.hpp"
#include "desktop/app_state.hpp"
#include "desktop/command_error.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {

struct AppStatus {
  // "needs_setup", "ready" or "error".
  std::string_view state;
  std::optional<store::WorkspaceInfo> workspace;
  // The reason in state "error", its fields always empty.
  std::optional<CommandError> error;
  std::string database_path;
  std::optional<std::int64_t> schema_version;
  std::int64_t supported_schema_version = 0;
  std::optional<std::int64_t> pending_sync_events;
};

// Never fails: every failure becomes state "error".
AppStatus run_app_status(AppState& state);
// {state, workspace, error, database_path, schema_version, supported_schema_version,
//  pending_sync_events, app_version}, in that order.
std::string app_status_json(const AppStatus& status);

std::expected<store::WorkspaceInfo, CommandError> run_initialize_workspace(AppState& state,
                                                                          const store::InitInput& input);

struct UpdateStatus {
  bool configured = false;
};
UpdateStatus run_update_status(const AppState& state);
// {configured, current_version}
std::string update_status_json(const UpdateStatus& status);

// Shows the log folder with the desktop's file manager: "log_unavailable" while the log is not
// started, "open_failed" with the opener's text when it cannot be shown.
std::expected<void, CommandError> run_open_log_folder(AppHandle& app);
std::expected<void, CommandError> run_open_third_party_notices(AppHandle& app);

// Logs "frontend: " and the first 500 characters of the message at ERROR; never fails.
void run_log_frontend_error(std::string_view message);

// The first `count` Unicode scalar values of UTF-8 text, never cut inside a character.
std::string_view first_characters(std::string_view text, std::size_t count);

}  // namespace korvanta::desktop
