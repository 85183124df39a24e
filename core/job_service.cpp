/*
 * Writes jobs through one pattern: an action turns its arguments into a JSON request, then gives
 * run_action a lambda that does the work on the frame's scope. A creation builds and inserts a new
 * job, while the other two actions load the stored job at the expected version, change it and
 * share write_changed_job as their last step. The row is written before its change record, and the
 * first failing step ends the lambda with its error, so later steps never run.
 */
#include "core/job_service.hpp"

#include <utility>

#include "core/job_number.hpp"
#include "core/job_rules.hpp"
#include "core/job_status.hpp"
#include "core/services/change_record.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core {

namespace {

// Expects a job that has already passed through next_version, since nothing here advances the
// version. The change record is built from the same job that was written, so the two agree.
Result<store::Job> write_changed_job(ActionScope& scope, store::Job job, ChangeAction action, Json details) {
  TRY(store::update_row(scope.tx(), job));
  TRY(scope.record(record_entity_change(EntityType::job, job, action, std::move(details))));
  return job;
}

// A vehicle or an employee set on one side only counts as changed.
bool references_changed(const store::JobData& stored, const store::JobData& next) {
  return stored.customer_id != next.customer_id || stored.vehicle_id != next.vehicle_id ||
         stored.assigned_employee_id != next.assigned_employee_id;
}

}  // namespace

Result<store::Job> job_create(store::Transaction& tx, const store::OperationContext& context,
                              const Identifier& operation_id, store::JobData data) {
  // Built before run_action because the lambda later moves `data` away; the request therefore
  // holds the texts untrimmed, as the caller sent them.
  const Json request = {{"data", store::data_value<store::Job>(data)}};
  return run_action(tx, context, operation_id, kJobCreateAction, request, [&](ActionScope& scope) -> Result<store::Job> {
    // Reads `data` while it is still whole; new_job below takes it over by move.
    TRY(check_references_not_archived(scope.tx(), scope.context(), data));
    std::string number = TRY(next_job_number(scope.tx(), scope.context()));
    store::Job job = TRY(new_job(scope.context(), std::move(number), std::move(data)));
    TRY(store::insert_row(scope.tx(), job));
    TRY(scope.record(record_entity_change(EntityType::job, job, ChangeAction::created, nullptr)));
    return job;
  });
}

Result<store::Job> job_update_details(store::Transaction& tx, const store::OperationContext& context,
                                      const Identifier& operation_id, const Identifier& job_id,
                                      std::uint64_t expected_version, store::JobData data) {
  // The expected version is part of the request, so the same data sent against another version
  // makes a different request.
  const Json request = {
      {"data", store::data_value<store::Job>(data)}, {"expected_version", expected_version}, {"id", uuid_string(job_id)}};
  return run_action(
      tx, context, operation_id, kJobUpdateDetailsAction, request, [&](ActionScope& scope) -> Result<store::Job> {
        store::Job stored = TRY(load_at_version<store::Job>(scope.tx(), scope.context(), job_id, expected_version));
        // Checked before anything of the new data: even an update that changes nothing is refused.
        if (job_status_frozen(stored.status)) return std::unexpected(CoreError::rule("job_frozen"));
        // Has to run while `stored.data` still holds the old references; after the assignment
        // below there would be nothing left to compare with.
        if (references_changed(stored.data, data)) {
          TRY(check_references_not_archived(scope.tx(), scope.context(), data));
        }
        // Only the data block is replaced, so number, status and completion time stay as loaded.
        // When validation fails, TRY returns before the assignment.
        stored.data = TRY(validate_job_data(std::move(data)));
        return write_changed_job(scope, next_version(std::move(stored), scope.context()), ChangeAction::updated,
                                 nullptr);
      });
}

Result<store::Job> job_change_status(store::Transaction& tx, const store::OperationContext& context,
                                     const Identifier& operation_id, const Identifier& job_id,
                                     std::uint64_t expected_version, store::JobStatus to) {
  const Json request = {{"expected_version", expected_version},
                        {"id", uuid_string(job_id)},
                        {"to", std::string(store::job_status_key(to))}};
  return run_action(
      tx, context, operation_id, kJobChangeStatusAction, request, [&](ActionScope& scope) -> Result<store::Job> {
        store::Job stored = TRY(load_at_version<store::Job>(scope.tx(), scope.context(), job_id, expected_version));
        // Kept apart because `stored.status` is overwritten below, while the change details still
        // need the old status.
        const store::JobStatus from = stored.status;
        if (!job_status_transition_allowed(from, to)) {
          return std::unexpected(CoreError::invalid_transition(store::job_status_key(from), store::job_status_key(to)));
        }
        stored.status = to;
        // Takes the operation's instant, not a fresh clock reading. A move from `abgeschlossen` to
        // `storniert`, for example, keeps the earlier completion time.
        stored.completed_at = completed_at_after_move(to, stored.completed_at, scope.context().at);
        Json details = {{"from", std::string(store::job_status_key(from))}, {"to", std::string(store::job_status_key(to))}};
        return write_changed_job(scope, next_version(std::move(stored), scope.context()), ChangeAction::status_changed,
                                 std::move(details));
      });
}

}  // namespace korvanta::core
