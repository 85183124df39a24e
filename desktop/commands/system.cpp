// The system commands: the state of the application and its database, creating the workspace, the
// log folder, the front end's own error reports and the third-party notices.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include <fmt/format.h>

#include "base/enum_table.hpp"
#include "base/utf8.hpp"
#include "desktop/command_error_json.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/log.hpp"
#include "desktop/startup.hpp"
#include "store/migrate.hpp"
#include "store/rows/change_log.hpp"
#include "core/workspace.hpp"
#include "desktop/commands/body_frame.hpp"
#include "store/records/record_json.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {

namespace {

constexpr std::size_t frontend_message_limit = 500;

// Whether the page may show the workspace, must set one up first, or can only show the error.
enum class Readiness : std::uint8_t { needs_setup, ready, error };
inline constexpr auto kReadinessKeys = key_table<Readiness>("needs_setup", "ready", "error");

struct AppStatus {
  Readiness state = Readiness::needs_setup;
  std::optional<store::WorkspaceInfo> workspace;
  // The reason in state "error", its fields always empty.
  std::optional<CommandError> error;
  std::string database_path;
  std::optional<std::int64_t> schema_version;
  std::int64_t supported_schema_version = 0;
  std::optional<std::int64_t> pending_sync_events;
  std::string app_version;
};

struct StatusRead {
  std::optional<store::WorkspaceInfo> workspace;
  std::int64_t schema_version = 0;
  std::int64_t pending_sync_events = 0;
};

// The three reads under one hold of the store mutex, without a transaction.
Expected<StatusRead, CommandError> read_status(AppState& state) {
  return run_read_body(state, [](store::Store& store) -> Result<StatusRead> {
    StatusRead read;
    read.workspace = TRY(store::load_workspace(store));
    read.schema_version = TRY(store::store_schema_version(store));
    read.pending_sync_events = TRY(store::count_pending_outbox_events(store.connection));
    return read;
  });
}

// Never fails: every failure becomes state "error".
AppStatus read_app_status(AppState& state) {
  AppStatus status;
  status.database_path = state.database_path().string();
  status.supported_schema_version = store::compiled_migrations().back().version;
  status.app_version = app_version;

  // The read opens the database first where its failure may have passed, as every command does.
  auto read = read_status(state);
  if (read) {
    status.state = read->workspace ? Readiness::ready : Readiness::needs_setup;
    status.workspace = std::move(read->workspace);
    status.schema_version = read->schema_version;
    status.pending_sync_events = read->pending_sync_events;
    return status;
  }
  // The error of the last failed open explains more than the read's own; once reported, the
  // reported error stays recorded until an open succeeds. The two mutexes are taken one after
  // the other, the store mutex already released.
  CommandError reported = state.open_error().value_or(std::move(read).error());
  reported.fields.clear();
  state.set_open_error(reported);
  status.state = Readiness::error;
  status.error = std::move(reported);
  return status;
}

}  // namespace

}  // namespace korvanta::desktop

namespace korvanta::store {

template <>
struct EnumKeys<desktop::Readiness> {
  static constexpr const auto& keys = desktop::kReadinessKeys;
};

template <>
struct RecordFields<desktop::AppStatus> {
  using V = desktop::AppStatus;
  static constexpr std::string_view name = "AppStatus";
  static constexpr std::tuple fields{
      member_field<&V::state>("state"),
      member_field<&V::workspace>("workspace"),
      member_field<&V::error>("error"),
      member_field<&V::database_path>("database_path"),
      member_field<&V::schema_version>("schema_version"),
      member_field<&V::supported_schema_version>("supported_schema_version"),
      member_field<&V::pending_sync_events>("pending_sync_events"),
      member_field<&V::app_version>("app_version"),
  };
};

}  // namespace korvanta::store

namespace korvanta::desktop {

namespace {

std::string app_status_json(const AppStatus& status) { return json_text(status); }

Outcome app_status(Call& c) {
  AppState* state = TRY(c.state());
  return JsonAnswer{app_status_json(read_app_status(*state))};
}

Outcome initialize_workspace(Call& c) {
  AppState* state = TRY(c.state());
  auto input = TRY(c.args.payload("input", core::read_init_input));
  return answer(run_write_body(*state, [&](store::Transaction& tx) { return core::workspace_create(tx, input); }),
                core::workspace_text);
}

// Shows the log folder with the desktop's file manager: "log_unavailable" while the log is not
// started, "open_failed" with the opener's text when it cannot be shown.
Outcome open_log_folder(Call& c) {
  auto folder = log_folder();
  if (!folder) {
    return std::unexpected(Rejection(command_error(CommandErrorKind::Io, "log_unavailable", "no log folder")));
  }
  auto opened = c.app().open_path(*folder);
  if (!opened) {
    return std::unexpected(Rejection(command_error(CommandErrorKind::Io, "open_failed", opened.error().text)));
  }
  return answer({});
}

// Logs "frontend: " and the first 500 characters of the message at ERROR; never fails.
Outcome log_frontend_error(Call& c) {
  auto message = TRY(c.args.text("message"));
  write_log("ERROR", fmt::format("frontend: {}", first_characters(message, frontend_message_limit)));
  return answer({});
}

Outcome open_third_party_notices(Call& c) {
  auto folder = c.app().resource_folder();
  if (!folder) {
    return std::unexpected(
        Rejection(command_error(CommandErrorKind::Io, "notices_missing", folder.error().text)));
  }
  auto notices = *folder / "THIRD_PARTY_NOTICES.txt";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(notices, ec)) {
    return std::unexpected(
        Rejection(command_error(CommandErrorKind::Io, "notices_missing", notices.string())));
  }
  auto opened = c.app().open_path(notices);
  if (!opened) {
    return std::unexpected(Rejection(command_error(CommandErrorKind::Io, "open_failed", opened.error().text)));
  }
  return answer({});
}

constexpr CommandRow kRows[] = {
    {"app_status", Runs::here, app_status, {}, answers<AppStatus>},
    {"initialize_workspace", Runs::here, initialize_workspace, {payload<core::InitInput>("input")},
     answers<store::WorkspaceInfo>},
    {"open_log_folder", Runs::here, open_log_folder, {}, answers_null},
    {"log_frontend_error", Runs::here, log_frontend_error, {text("message")}, answers_null},
    {"open_third_party_notices", Runs::here, open_third_party_notices, {}, answers_null},
};

}  // namespace

CommandRows system_rows() { return kRows; }

}  // namespace korvanta::desktop
