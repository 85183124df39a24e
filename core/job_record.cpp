/*
 * Moves a job between its C++ record and its JSON forms, and checks job data before a record is
 * made of it. Reading binds field descriptors to the members of a job and lets the reader fill
 * them; writing sets the keys one by one, the same code serving the sorted and the declared order.
 * Data from a request is read as sent and is trimmed and checked only when it passes through
 * validate_job_data, which new_job calls itself. Parsing a stored record does not run those rules
 * again.
 */
#include "core/job_record.hpp"

#include <array>
#include <utility>
#include <vector>

#include "base/date.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
#include "core/job_status.hpp"
#include "core/text_rules.hpp"

namespace korvanta {

namespace {

// The sixteen data members in declared order, the case details after the job's own.
std::array<JsonField, 16> job_data_fields(store::JobData& d) {
  // The descriptors refer to the members of d, so d must outlive them and stay in place until
  // reading is done. A new data key needs a line here, a larger array size and a line in
  // write_job_data, or it would be read but not written, or the reverse.
  store::CaseDetails& c = d.case_details;
  return {
      json_field("customer_id", d.customer_id),
      json_field("vehicle_id", d.vehicle_id),
      json_field("damage_description", d.damage_description),
      json_field("internal_notes", d.internal_notes),
      json_field("scheduled_start", d.scheduled_start),
      json_field("assigned_actor_id", d.assigned_actor_id),
      json_field("assigned_employee_id", d.assigned_employee_id),
      json_field("damage_type", c.damage_type),
      json_field("insurance_company", c.insurance_company),
      json_field("insurance_policy_number", c.insurance_policy_number),
      json_field("claim_number", c.claim_number),
      json_field("deductible", c.deductible),
      json_field("custom_reference", c.custom_reference),
      json_field("repair_start", c.repair_start),
      json_field("repair_end", c.repair_end),
      json_field("repair_location", c.repair_location),
  };
}

// The same sixteen keys into either kind of object: declared order for the record text, sorted for
// the values.
template <class Object>
void write_job_data(const store::JobData& d, Object& json) {
  const store::CaseDetails& c = d.case_details;
  // The customer is required and always gives a string; the optional members below give null when
  // absent.
  json["customer_id"] = uuid_string(d.customer_id);
  json["vehicle_id"] = d.vehicle_id;
  json["damage_description"] = d.damage_description;
  json["internal_notes"] = d.internal_notes;
  json["scheduled_start"] = d.scheduled_start;
  json["assigned_actor_id"] = d.assigned_actor_id;
  json["assigned_employee_id"] = d.assigned_employee_id;
  json["damage_type"] = c.damage_type;
  json["insurance_company"] = c.insurance_company;
  json["insurance_policy_number"] = c.insurance_policy_number;
  json["claim_number"] = c.claim_number;
  json["deductible"] = c.deductible;
  json["custom_reference"] = c.custom_reference;
  json["repair_start"] = c.repair_start;
  json["repair_end"] = c.repair_end;
  json["repair_location"] = c.repair_location;
}

}  // namespace

JsonResult<store::Job> JsonRead<store::Job>::read(JsonReader& in) {
  store::Job job;
  std::vector<JsonField> fields{
      json_field("id", job.id),
      json_field("organization_id", job.organization_id),
      json_field("job_number", job.job_number),
      json_field("status", job.status),
      json_field("completed_at", job.completed_at),
  };
  // Five record fields and sixteen data fields make 21 of the 27 keys; read_record_with_meta adds
  // the metadata's. The data fields point into job.data, so the loop may move the descriptors but
  // must not move the job.
  for (auto& field : job_data_fields(job.data)) fields.push_back(std::move(field));
  auto ok = read_record_with_meta(in, "Job", fields, job.meta);
  if (!ok) return std::unexpected(std::move(ok).error());
  return job;
}

}  // namespace korvanta

namespace korvanta::store {

// nlohmann finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of Job.
void to_json(OrderedJson& json, const Job& job) { json = core::job_record_json(job); }

}  // namespace korvanta::store

namespace korvanta::core {

namespace {

constexpr std::size_t kDetailLimit = 200;
constexpr std::size_t kDescriptionLimit = 10000;

// Changes only the eight free texts; ids, dates and the deductible pass through untouched. c
// refers into d, so its trimmed texts leave with the returned value.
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
  // Trimming comes before measuring: 195 letters followed by ten blanks are 205 long as sent, yet
  // pass the limit of 200.
  store::JobData d = normalise(std::move(data));
  const store::CaseDetails& c = d.case_details;
  // Collects failures without stopping, so the order of the checks below is the order in which the
  // caller sees them.
  FieldErrors errors;
  check_length(errors, "damage_type", c.damage_type, kDetailLimit);
  check_length(errors, "insurance_company", c.insurance_company, kDetailLimit);
  check_length(errors, "insurance_policy_number", c.insurance_policy_number, kDetailLimit);
  check_length(errors, "claim_number", c.claim_number, kDetailLimit);
  check_length(errors, "custom_reference", c.custom_reference, kDetailLimit);
  check_length(errors, "repair_location", c.repair_location, kDetailLimit);
  if (c.deductible && *c.deductible < 0) push_field_error(errors, "deductible", "must_not_be_negative");
  // Compared only when both days are present. A repair ending on its starting day passes; one from
  // the 10th to the 9th is reported on repair_end, not on repair_start.
  if (c.repair_start && c.repair_end && *c.repair_end < *c.repair_start) {
    push_field_error(errors, "repair_end", "before_repair_start");
  }
  check_length(errors, "damage_description", d.damage_description, kDescriptionLimit);
  check_length(errors, "internal_notes", d.internal_notes, kDescriptionLimit);
  TRY(into_validation_result(std::move(errors)));
  return d;
}

Result<store::Job> new_job(const store::OperationContext& context, std::string job_number, store::JobData data) {
  Identifier id = new_id();
  auto valid = TRY(validate_job_data(std::move(data)));
  // The job number goes in as given; only the data has been checked.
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

JsonResult<store::JobData> read_job_data(JsonReader& in) {
  store::JobData data;
  auto fields = job_data_fields(data);
  // Fills data through the descriptors. On failure the partly filled data is dropped and only the
  // error is returned.
  auto ok = in.read_record({.name = "JobData", .array_form = false}, fields);
  if (!ok) return std::unexpected(std::move(ok).error());
  return data;
}

Json job_data_to_json(const store::JobData& data) {
  Json value = Json::object();
  write_job_data(data, value);
  return value;
}

OrderedJson job_record_json(const store::Job& job) {
  // Ordered JSON keeps keys as they are inserted, so the sequence of the lines below is the key
  // order of the record text; moving one changes the bytes written.
  OrderedJson json = OrderedJson::object();
  json["id"] = uuid_string(job.id);
  json["organization_id"] = uuid_string(job.organization_id);
  json["job_number"] = job.job_number;
  json["status"] = job.status;
  json["completed_at"] = job.completed_at;
  write_job_data(job.data, json);
  write_record_meta(job.meta, json);
  return json;
}

std::string write_job_json(const store::Job& job) { return to_compact_text(job_record_json(job)); }

// The same text as write_job_json; no branch here returns an error.
Result<std::string> encode_job(const store::Job& job) {
  std::string text;
  text.reserve(128);
  text += write_job_json(job);
  return text;
}

Result<store::Job> parse_job(std::string_view text) {
  auto job = from_json_text<store::Job>(text);
  // The reader's error becomes a serialization error, so callers get the same error type as from
  // the other operations here.
  if (!job) return std::unexpected(serialization_error(job.error()));
  return std::move(*job);
}

// Converting to the sorted kind reorders the keys: assigned_actor_id comes before id, though id is
// declared first.
Json job_to_json(const store::Job& job) { return Json(job_record_json(job)); }

}  // namespace korvanta::core
