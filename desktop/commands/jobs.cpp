#include "desktop/commands/jobs.hpp"

#include <utility>

#include "core/job.hpp"
#include "core/job_record.hpp"
#include "desktop/arguments.hpp"
#include "desktop/command_error.hpp"

namespace korvanta::desktop {

namespace {

std::expected<Date, CommandError> parse_calendar_date(std::string_view text) {
  if (auto date = parse_date(text)) return *date;
  return std::unexpected(command_error_with_message(CommandErrorKind::Validation, "invalid_date", std::string(text)));
}

}  // namespace

// ---- Reads ----------------------------------------------------------------------------------

CommandResult<std::vector<core::JobListItem>> list_jobs(AppState& state, std::optional<store::JobStatus> status) {
  return run_read_body(state, [&](store::Store& store, const store::OperationContext& context) {
    return core::list_job_items(store, context.organization_id, status);
  });
}

CommandResult<core::JobListItem> run_get_job(AppState& state, const Identifier& id) {
  return found_or_not_found(run_read_body(state,
                                          [&](store::Store& store, const store::OperationContext& context) {
                                            return core::find_job_item(store, context.organization_id, id);
                                          }),
                            "job");
}

CommandResult<core::JobListItem> get_job(AppState& state, std::string_view id) {
  const Identifier job_id = TRY(parse_id(id));
  return run_get_job(state, job_id);
}

CommandResult<std::vector<core::JobListItem>> run_calendar_jobs(AppState& state, Date from, Date to) {
  return run_read_body(state, [&](store::Store& store, const store::OperationContext& context) {
    return core::calendar_job_items(store, context.organization_id, from, to);
  });
}

CommandResult<std::vector<core::JobListItem>> calendar_jobs(AppState& state, std::string_view from,
                                                            std::string_view to) {
  const Date first = TRY(parse_calendar_date(from));
  const Date last = TRY(parse_calendar_date(to));
  return run_calendar_jobs(state, first, last);
}

CommandResult<std::vector<store::AuditEntry>> audit_trail(AppState& state, std::string_view entity_type,
                                                          std::string_view entity_id) {
  if (!store::is_audit_trail_entity_type(entity_type)) {
    return std::unexpected(
        command_error_with_message(CommandErrorKind::Validation, "invalid_entity_type", std::string(entity_type)));
  }
  return state.with_store([&](store::Store& store) { return store::run_audit_trail(store, entity_type, entity_id); });
}

// ---- Writes ---------------------------------------------------------------------------------

CommandResult<store::Job> run_create_job(AppState& state, const Identifier& op_id, store::JobData data) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return core::job_create(tx, context, op_id, std::move(data));
  });
}

CommandResult<store::Job> run_update_job_details(AppState& state, const Identifier& op_id, const Identifier& id,
                                                 std::uint64_t version, store::JobData data) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return core::job_update_details(tx, context, op_id, id, version, std::move(data));
  });
}

CommandResult<store::Job> run_change_job_status(AppState& state, const Identifier& op_id, const Identifier& id,
                                                std::uint64_t version, store::JobStatus to) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return core::job_change_status(tx, context, op_id, id, version, to);
  });
}

CommandResult<store::Job> create_job(AppState& state, std::string_view op_id, store::JobData data) {
  const Identifier op = TRY(parse_id(op_id));
  return run_create_job(state, op, std::move(data));
}

CommandResult<store::Job> update_job_details(AppState& state, std::string_view op_id, std::string_view id,
                                             std::uint64_t version, store::JobData data) {
  const Identifier op = TRY(parse_id(op_id));
  const Identifier job_id = TRY(parse_id(id));
  return run_update_job_details(state, op, job_id, version, std::move(data));
}

CommandResult<store::Job> change_job_status(AppState& state, std::string_view op_id, std::string_view id,
                                            std::uint64_t version, store::JobStatus to) {
  const Identifier op = TRY(parse_id(op_id));
  const Identifier job_id = TRY(parse_id(id));
  return run_change_job_status(state, op, job_id, version, to);
}

// ---- Answers --------------------------------------------------------------------------------

std::string job_text(const store::Job& job) {
  std::string text;
  text.reserve(128);
  text += core::write_job_json(job);
  return text;
}

std::string job_item_text(const core::JobListItem& item) { return core::job_list_item_text(item); }

std::string job_items_text(const std::vector<core::JobListItem>& items) { return core::job_list_text(items); }

std::string audit_trail_text(const std::vector<store::AuditEntry>& entries) {
  return to_compact_text(store::audit_trail_json(entries));
}

}  // namespace korvanta::desktop
