/*
 * Saves a job's calculation inside one recorded action and answers it with its totals.
 * job_calculation_save describes the request and hands save_body to run_action; save_body checks
 * the job and the data, computes the totals, lets next_record settle the version, then writes the
 * row, a revision and the change entry. Totals are not kept in the record, so with_totals computes
 * them again from the saved data.
 */
#include "core/pdr/calculation_service.hpp"

#include <utility>

#include "core/job_status.hpp"
#include "core/pdr/calculation_rules.hpp"
#include "core/pdr/totals_json.hpp"
#include "core/services/change_record.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/calculation_rows.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::pdr {

namespace {

// The record this save writes: a new one for the first save, else the stored one with the new
// data, one version up and stamped by this save.
Result<store::JobCalculation> next_record(std::optional<store::JobCalculation> stored, std::optional<std::uint64_t> expected,
                                          const store::OperationContext& context, const Identifier& job_id,
                                          store::CalculationData data) {
  // No expected version means the caller takes this for the first save, so a stored record is a
  // conflict, reported as expected 0 against the stored version.
  if (!expected) {
    if (stored)
      return std::unexpected(CoreError::conflict("job_calculation", uuid_string(stored->id), 0, stored->meta.version));
    return store::JobCalculation{new_id(), context.organization_id, job_id, std::move(data),
                                 new_record_meta(context.at, context.actor_id)};
  }
  if (!stored) return std::unexpected(calculation_not_found(job_id));
  TRY(check_version(*stored, *expected));
  store::JobCalculation next = next_version(std::move(*stored), context);
  next.data = std::move(data);
  return next;
}

Result<store::JobCalculation> save_body(ActionScope& scope, const Identifier& job_id,
                                        std::optional<std::uint64_t> expected_version, const store::CalculationData& data) {
  store::Transaction& tx = scope.tx();
  const auto& context = scope.context();
  const store::Job job = TRY(load_or_not_found<store::Job>(tx, context, job_id));
  // A frozen job is refused before its data is looked at, so the user gets job_frozen even when
  // the data is invalid too.
  if (job_status_frozen(job.status)) return std::unexpected(CoreError::rule("job_frozen"));
  store::CalculationData valid = TRY(validate_calculation_data(data));
  // Computed before anything is written, so totals out of range end the save here, and before
  // valid is moved into the record below.
  const CalculationTotals totals = TRY(calculate_totals(valid));

  auto stored = TRY(store::find_job_calculation(tx, context.organization_id, job_id));
  // Kept before stored is handed to next_record, since it decides between insert and update
  // further down.
  const bool first = !stored.has_value();
  store::JobCalculation record = TRY(next_record(std::move(stored), expected_version, context, job_id, std::move(valid)));

  if (first) {
    TRY(store::insert_row(tx, record));
  } else {
    TRY(store::update_row(tx, record));
  }
  TRY(store::insert_calculation_revision(tx, record.id, totals.net_total));

  Json details = Json::object();
  details["job_id"] = uuid_string(job_id);
  details["net_total"] = totals.net_total;
  TRY(scope.record(record_entity_change(EntityType::job_calculation, record, ChangeAction::saved, std::move(details))));
  return record;
}

}  // namespace

Result<store::JobCalculation> job_calculation_save(store::Transaction& tx, const store::OperationContext& context,
                                                   const Identifier& operation_id, const Identifier& job_id,
                                                   std::optional<std::uint64_t> expected_version,
                                                   const store::CalculationData& data) {
  // The request holds the data as sent, before normalising, so repeating a call with the same
  // arguments builds the same request.
  Json request = Json::object();
  request["job_id"] = uuid_string(job_id);
  request["expected_version"] = expected_version ? Json(*expected_version) : Json(nullptr);
  request["data"] = Json(data);
  return run_action(tx, context, operation_id, kSaveCalculationAction, request,
                    [&](ActionScope& scope) { return save_body(scope, job_id, expected_version, data); });
}

Result<SavedCalculation> with_totals(store::JobCalculation saved) {
  // Has to run before saved is moved into the answer.
  CalculationTotals totals = TRY(calculate_totals(saved.data));
  return SavedCalculation{std::move(saved), std::move(totals)};
}

std::string saved_calculation_text(const SavedCalculation& saved) { return to_compact_text(OrderedJson(saved)); }

}  // namespace korvanta::core::pdr
