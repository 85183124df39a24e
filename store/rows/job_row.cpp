/*
 * Translates jobs to rows and back. job_values flattens the job, its data and the nested case
 * details into one set of columns for both writers; job_from_row rebuilds the three levels from a
 * row, and the lookups by id pass it to the shared query. A column has to appear in both under the
 * same name to survive a save and a load.
 */
#include "store/rows/job_row.hpp"

#include "store/rows/record_query.hpp"
#include "store/rows/versioned_row.hpp"

namespace korvanta::store {

namespace {

// Job number, status and completion time sit on the job itself, the other fields in its data or
// case details. The order of the calls need not match the reader, which fetches columns by name.
RowValues job_values(const Job& job) {
  const auto& d = job.data;
  const auto& c = d.case_details;
  RowValues values(job.id, job.organization_id);
  values.text("job_number", job.job_number)
      .id("customer_id", d.customer_id)
      .id("vehicle_id", d.vehicle_id)
      .text("status", job_status_key(job.status))
      .text("damage_description", d.damage_description)
      .text("internal_notes", d.internal_notes)
      .timestamp("scheduled_start", d.scheduled_start)
      .timestamp("completed_at", job.completed_at)
      .id("assigned_actor_id", d.assigned_actor_id)
      .meta(job.meta)
      .text("damage_type", c.damage_type)
      .text("insurance_company", c.insurance_company)
      .text("insurance_policy_number", c.insurance_policy_number)
      .text("claim_number", c.claim_number)
      .integer("deductible", c.deductible)
      .text("custom_reference", c.custom_reference)
      .date("repair_start", c.repair_start)
      .date("repair_end", c.repair_end)
      .text("repair_location", c.repair_location)
      .id("assigned_employee_id", d.assigned_employee_id);
  return values;
}

}  // namespace

Result<void> insert_job_row(Transaction& tx, const Job& job) {
  return insert_row(tx, RowTable::job, job_values(job));
}

// Sends the same full set of values as the insert, so the caller loads the job, changes it and
// passes it back whole.
Result<void> update_job_row(Transaction& tx, const Job& job) {
  return update_row(tx, RowTable::job, job_values(job));
}

// Any column that fails to read, or a status key that does not parse, ends the function with an
// error, so callers never get a job with some fields left at their defaults.
ColumnResult<Job> job_from_row(const Row& row) {
  Job j;
  auto& d = j.data;
  auto& c = d.case_details;
  j.id = TRY(id_column(row, "id"));
  j.organization_id = TRY(id_column(row, "organization_id"));
  j.job_number = TRY(row.text("job_number"));
  j.status = TRY(enum_column(row, "status", parse_job_status));
  j.completed_at = TRY(optional_timestamp_column(row, "completed_at"));
  d.customer_id = TRY(id_column(row, "customer_id"));
  // A job may have no vehicle, whereas the customer above is required and read with id_column.
  d.vehicle_id = TRY(optional_id_column(row, "vehicle_id"));
  d.damage_description = TRY(row.optional_text("damage_description"));
  d.internal_notes = TRY(row.optional_text("internal_notes"));
  d.scheduled_start = TRY(optional_timestamp_column(row, "scheduled_start"));
  d.assigned_actor_id = TRY(optional_id_column(row, "assigned_actor_id"));
  d.assigned_employee_id = TRY(optional_id_column(row, "assigned_employee_id"));
  c.damage_type = TRY(row.optional_text("damage_type"));
  c.insurance_company = TRY(row.optional_text("insurance_company"));
  c.insurance_policy_number = TRY(row.optional_text("insurance_policy_number"));
  c.claim_number = TRY(row.optional_text("claim_number"));
  c.deductible = TRY(row.optional_integer("deductible"));
  c.custom_reference = TRY(row.optional_text("custom_reference"));
  c.repair_start = TRY(optional_date_column(row, "repair_start"));
  c.repair_end = TRY(optional_date_column(row, "repair_end"));
  c.repair_location = TRY(row.optional_text("repair_location"));
  j.meta = TRY(record_meta_columns(row));
  return j;
}

Result<std::optional<Job>> query_job_by_id(Connection connection, const Identifier& organization_id,
                                           const Identifier& job_id) {
  return query_record_by_id<Job>(connection, RowTable::job, organization_id, job_id, job_from_row);
}

// Runs the same query on the transaction's own connection, so changes made earlier in it are
// visible before the commit.
Result<std::optional<Job>> find_job(Transaction& tx, const Identifier& organization_id, const Identifier& job_id) {
  return query_job_by_id(tx, organization_id, job_id);
}

}  // namespace korvanta::store
