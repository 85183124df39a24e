// The job commands: the list, one job, the calendar, the case view, the audit trail and the three
// writes.
#include <utility>
#include <vector>

#include "base/utf8.hpp"
#include "core/answer_shapes.hpp"
#include "core/audit_trail.hpp"
#include "core/case_view.hpp"
#include "core/job_service.hpp"
#include "core/job_list.hpp"
#include "core/job_status.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/update_row.hpp"

namespace korvanta::desktop {

namespace {

// Answers the desktop's questions about jobs and passes on its changes to them. The reads check
// their arguments first, then run a core query through run_read_body, within the context's
// organization except for the audit trail. Creating, updating and changing status go through
// shared row templates that are given the matching core function. list_jobs and calendar_jobs let
// core build the answer, while the other reads pass a text writer to answer. job_rows hands out
// the table of all these commands.
Outcome list_jobs(Call& c) {
  AppState* state = TRY(c.state());
  auto status = TRY(c.args.optional_payload("status", read_json<store::JobStatus>));
  return answer_text(run_read_body(*state, [&](store::Store& store, const store::OperationContext& context) {
    return core::job_list_answer(store, context.organization_id, status, c.pieces());
  }));
}

Outcome get_job(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier job = TRY(parse_id(id));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                // An empty lookup becomes a not-found error for "job", so the text
                                // writer is not called without an item.
                                return found_or_not_found(core::find_job_item(store, context.organization_id, job),
                                                          "job");
                              }),
                core::job_list_item_text);
}

// `from` after `to` is no error.
Outcome calendar_jobs(Call& c) {
  AppState* state = TRY(c.state());
  auto from = TRY(c.args.text("from"));
  auto to = TRY(c.args.text("to"));
  // Both texts are read before either is parsed, and `from` is parsed first: with two bad dates
  // the error is about `from`.
  const Date first = TRY(mapped(core::date_of_text(from)));
  const Date last = TRY(mapped(core::date_of_text(to)));
  return answer_text(run_read_body(*state, [&](store::Store& store, const store::OperationContext& context) {
    return core::calendar_jobs_answer(store, context.organization_id, first, last);
  }));
}

Outcome create_job(Call& c) {
  return create_record_row<store::Job>(c, core::job_create);
}

Outcome update_job_details(Call& c) {
  return update_record_row<store::Job>(c, "data", core::job_update_details);
}

Outcome change_job_status(Call& c) {
  // The lambda reads the one argument peculiar to this command, the target status in "to"; opId,
  // id and version are left to versioned_write_row.
  return versioned_write_row<store::Job>(
      c, [](const Arguments& args) { return args.payload("to", read_json<store::JobStatus>); }, core::job_change_status);
}

// `entityId` is not parsed: a text that is no identifier simply has no entries.
Outcome audit_trail(Call& c) {
  AppState* state = TRY(c.state());
  auto entity_type = TRY(c.args.text("entityType"));
  auto entity_id = TRY(c.args.text("entityId"));
  // Checked before the body runs, so an unknown type is rejected without a query. An empty trail
  // therefore means that a known type has no entries, not that the type was misspelt.
  if (!core::is_audit_trail_entity_type(entity_type)) {
    return std::unexpected(Rejection(
        command_error(CommandErrorKind::Validation, "invalid_entity_type", quoted_input(entity_type))));
  }
  return answer(
      run_read_body(*state,
                    [&](store::Store& store) { return core::audit_trail_entries(store, entity_type, entity_id); }),
      core::audit_trail_text);
}

Outcome get_case(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier job = TRY(parse_id(id));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                // A case is looked up by the id of its job, so a miss is reported
                                // as a missing "job", just as in get_job.
                                return found_or_not_found(core::run_get_case(store, context.organization_id, job),
                                                          "job");
                              }),
                core::write_case_view);
}

using store::Job;
using JobItems = std::vector<core::JobListItem>;

// list_jobs alone has Runs::pieces, because its function uses c.pieces(); calendar_jobs answers
// with the same type but does not use it.
constexpr CommandRow kRows[] = {
    {"list_jobs", Runs::pieces, list_jobs, {optional_payload<store::JobStatus>("status")}, answers<JobItems>},
    {"get_job", Runs::here, get_job, {text("id")}, answers<core::JobListItem>},
    {"calendar_jobs", Runs::here, calendar_jobs, {text("from"), text("to")}, answers<JobItems>},
    {"create_job", Runs::here, create_job, {text("opId"), record_data<Job>("data")}, answers<Job>},
    {"update_job_details", Runs::here, update_job_details,
     {text("opId"), text("id"), version("version"), record_data<Job>("data")}, answers<Job>},
    {"change_job_status", Runs::here, change_job_status,
     {text("opId"), text("id"), version("version"), payload<store::JobStatus>("to")}, answers<Job>},
    {"audit_trail", Runs::here, audit_trail, {text("entityType"), text("entityId")},
     answers<std::vector<core::AuditEntry>>},
    {"get_case", Runs::here, get_case, {text("id")}, answers<core::CaseView>},
};

}  // namespace

CommandRows job_rows() { return kRows; }

}  // namespace korvanta::desktop
