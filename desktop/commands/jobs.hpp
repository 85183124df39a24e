// The commands on jobs: the typed command functions, which check what needs no store (identifiers,
// the operation id first, "invalid_id"; the calendar's dates, `from` first, "invalid_date"; the
// audit trail's entity type, "invalid_entity_type") and call their body; the bodies on the frame of
// body_frame.hpp; and the JSON text of each answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "core/job_list.hpp"
#include "desktop/app_state.hpp"
#include "desktop/commands/body_frame.hpp"
#include "store/queries/audit_trail.hpp"
#include "store/records/job.hpp"

namespace korvanta::desktop {

// ---- Reads ----------------------------------------------------------------------------------

// Every job, of one status when given; highest job number first.
CommandResult<std::vector<core::JobListItem>> list_jobs(AppState& state, std::optional<store::JobStatus> status);

CommandResult<core::JobListItem> run_get_job(AppState& state, const Identifier& id);
CommandResult<core::JobListItem> get_job(AppState& state, std::string_view id);

CommandResult<std::vector<core::JobListItem>> run_calendar_jobs(AppState& state, Date from, Date to);
// Both texts are dates "YYYY-MM-DD"; `from` after `to` is no error.
CommandResult<std::vector<core::JobListItem>> calendar_jobs(AppState& state, std::string_view from,
                                                            std::string_view to);

// `entity_id` is not parsed: a text that is no identifier simply has no entries.
CommandResult<std::vector<store::AuditEntry>> audit_trail(AppState& state, std::string_view entity_type,
                                                          std::string_view entity_id);

// ---- Writes ---------------------------------------------------------------------------------

CommandResult<store::Job> run_create_job(AppState& state, const Identifier& op_id, store::JobData data);
CommandResult<store::Job> run_update_job_details(AppState& state, const Identifier& op_id, const Identifier& id,
                                                 std::uint64_t version, store::JobData data);
CommandResult<store::Job> run_change_job_status(AppState& state, const Identifier& op_id, const Identifier& id,
                                                std::uint64_t version, store::JobStatus to);

CommandResult<store::Job> create_job(AppState& state, std::string_view op_id, store::JobData data);
CommandResult<store::Job> update_job_details(AppState& state, std::string_view op_id, std::string_view id,
                                             std::uint64_t version, store::JobData data);
CommandResult<store::Job> change_job_status(AppState& state, std::string_view op_id, std::string_view id,
                                            std::uint64_t version, store::JobStatus to);

// ---- Answers --------------------------------------------------------------------------------

// The job record text, the answer of the three writes.
std::string job_text(const store::Job& job);
std::string job_item_text(const core::JobListItem& item);
std::string job_items_text(const std::vector<core::JobListItem>& items);
std::string audit_trail_text(const std::vector<store::AuditEntry>& entries);

}  // namespace korvanta::desktop
