#include "desktop/commands/system.hpp"

#include <fmt/format.h>

#include "desktop/log.hpp"
#include "desktop/startup.hpp"
#include "store/migrate.hpp"

namespace korvanta::desktop {

namespace {

constexpr std::size_t frontend_message_limit = 500;

// The outbox is only filled and counted by this program; the count is all the status needs.
Result<std::int64_t> count_pending_outbox_events(store::Store& store) {
  auto count = TRY(store.connection.prepare("SELECT COUNT(*) FROM sync_outbox WHERE status = ?1"));
  TRY(count.bind(1, "pending"));
  TRY(count.step());
  return count.column_int64(0);
}

struct StatusRead {
  std::optional<store::WorkspaceInfo> workspace;
  std::int64_t schema_version = 0;
  std::int64_t pending_sync_events = 0;
};

// The three reads under one hold of the store mutex, without a transaction.
std::expected<StatusRead, CommandError> read_status(AppState& state) {
  return state.with_store([](store::Store& store) -> Result<StatusRead> {
    StatusRead read;
    read.workspace = TRY(store::load_workspace(store));
    read.schema_version = TRY(store::store_schema_version(store));
    read.pending_sync_events = TRY(count_pending_outbox_events(store));
    return read;
  });
}

}  // namespace

AppStatus run_app_status(AppState& state) {
  AppStatus status;
  status.database_path = state.database_path().string();
  status.supported_schema_version = store::compiled_migrations().back().version;

  auto read = read_status(state);
  if (read) {
    status.state = read->workspace ? "ready" : "needs_setup";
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
  status.state = "error";
  status.error = std::move(reported);
  return status;
}

std::string app_status_json(const AppStatus& status) {
  // The workspace view and the error are records of their own, written as their texts.
  auto optional_integer = [](const std::optional<std::int64_t>& n) { return n ? std::to_string(*n) : "null"; };
  return fmt::format(
      R"({{"state":{},"workspace":{},"error":{},"database_path":{},"schema_version":{},)"
      R"("supported_schema_version":{},"pending_sync_events":{},"app_version":{}}})",
      json_string_text(status.state), status.workspace ? store::workspace_view(*status.workspace) : "null",
      status.error ? command_error_text(*status.error) : "null", json_string_text(status.database_path),
      optional_integer(status.schema_version), status.supported_schema_version,
      optional_integer(status.pending_sync_events), json_string_text(app_version));
}

std::expected<store::WorkspaceInfo, CommandError> run_initialize_workspace(AppState& state,
                                                                          const store::InitInput& input) {
  return state.with_store([&](store::Store& store) { return store::create_workspace(store, input); });
}

UpdateStatus run_update_status(const AppState& state) { return UpdateStatus{state.update_service().has_value()}; }

std::string update_status_json(const UpdateStatus& status) {
  OrderedJson value = OrderedJson::object();
  value["configured"] = status.configured;
  value["current_version"] = app_version;
  return to_compact_text(value);
}

std::expected<void, CommandError> run_open_log_folder(AppHandle& app) {
  auto folder = log_folder();
  if (!folder) return std::unexpected(command_error_new(CommandErrorKind::Io, "log_unavailable", "no log folder"));
  auto opened = app.open_path(*folder);
  if (!opened) return std::unexpected(command_error_with_message(CommandErrorKind::Io, "open_failed", opened.error()));
  return {};
}

std::expected<void, CommandError> run_open_third_party_notices(AppHandle& app) {
  auto folder = app.resource_folder();
  if (!folder) return std::unexpected(command_error_with_message(CommandErrorKind::Io, "notices_missing", folder.error()));
  auto notices = *folder / "THIRD_PARTY_NOTICES.txt";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(notices, ec)) {
    return std::unexpected(command_error_with_message(CommandErrorKind::Io, "notices_missing", notices.string()));
  }
  auto opened = app.open_path(notices);
  if (!opened) return std::unexpected(command_error_with_message(CommandErrorKind::Io, "open_failed", opened.error()));
  return {};
}

std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character starts at every byte that is not a continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == count) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

void run_log_frontend_error(std::string_view message) {
  write_log("ERROR", fmt::format("frontend: {}", first_characters(message, frontend_message_limit)));
}

}  // namespace korvanta::desktop
