/*
 * Trims and checks the data of a job and makes new jobs from it. new_job sends its data through
 * validate_job_data, so a job it returns holds trimmed texts within their limits. No state is kept
 * between calls, and the job number and the context come from the caller.
 */
#include "core/job_rules.hpp"

#include <utility>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
#include "core/job_status.hpp"
#include "core/text_rules.hpp"

namespace korvanta::core {

namespace {

// Bounds the six short case texts; the larger limit below is for the damage description and the
// internal notes.
constexpr std::size_t kDetailLimit = 200;
constexpr std::size_t kDescriptionLimit = 10000;

store::JobData normalise(store::JobData d) {
  store::CaseDetails& c = d.case_details;
  d.damage_description = trim_optional(std::move(d.damage_description));
  d.internal_notes = trim_optional(std::move(d.internal_notes));
  c.damage_type = trim_optional(std::move(c.damage_type));
  c.insurance_company = trim_optional(std::move(c.insurance_company));
  c.insurance_policy_number = trim_optional(std::move(c.insurance_policy_number));
  c.claim_number = trim_optional(std::move(c.claim_number));
  c.custom_reference = trim_optional(std::move(c.custom_reference));
  c.repair_location = trim_optional(std::move(c.repair_location));
  return d;
}

}  // namespace

Result<store::JobData> validate_job_data(store::JobData data) {
  store::JobData d = normalise(std::move(data));
  const store::CaseDetails& c = d.case_details;
  FieldErrors errors;
  check_length(errors, "damage_type", c.damage_type, kDetailLimit);
  check_length(errors, "insurance_company", c.insurance_company, kDetailLimit);
  check_length(errors, "insurance_policy_number", c.insurance_policy_number, kDetailLimit);
  check_length(errors, "claim_number", c.claim_number, kDetailLimit);
  check_length(errors, "custom_reference", c.custom_reference, kDetailLimit);
  check_length(errors, "repair_location", c.repair_location, kDetailLimit);
  // An absent deductible is skipped and 0 is accepted; only values below zero fail.
  if (c.deductible && *c.deductible < 0) push_field_error(errors, "deductible", "must_not_be_negative");
  if (c.repair_start && c.repair_end && *c.repair_end < *c.repair_start) {
    push_field_error(errors, "repair_end", "before_repair_start");
  }
  check_length(errors, "damage_description", d.damage_description, kDescriptionLimit);
  check_length(errors, "internal_notes", d.internal_notes, kDescriptionLimit);
  // Returns here if any check has failed, so one call can report an overlong claim number and a
  // negative deductible together.
  TRY(into_validation_result(std::move(errors)));
  return d;
}

Result<store::Job> new_job(const store::OperationContext& context, std::string job_number, store::JobData data) {
  Identifier id = new_id();
  // Checked before the record is built: a failure returns the field errors and no job.
  auto valid = TRY(validate_job_data(std::move(data)));
  return store::Job{
      .id = id,
      .organization_id = context.organization_id,
      .job_number = std::move(job_number),
      .status = store::JobStatus::anfrage,
      .completed_at = std::nullopt,
      .data = std::move(valid),
      .meta = new_record_meta(context.at, context.actor_id),
  };
}

}  // namespace korvanta::core
