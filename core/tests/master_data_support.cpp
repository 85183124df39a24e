/*
 * Writes job rows straight into the store and reads the audit and outbox rows of one entity back
 * as JSON for the tests to compare. Reads go through plain SQL on the entity id, sorted by version
 * or sequence.
 */
#include "core/tests/master_data_support.hpp"

#include <fmt/format.h>

#include "base/identifier.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core::testing {

void insert_job(FrameDatabase& db, const store::OperationContext& context, const JobRow& row) {
  store::Job job;
  job.id = new_id();
  job.organization_id = context.organization_id;
  // Without a given number, the last part of the new id stands in: dropping 24 of the 36
  // characters of a UUID text leaves 12 hex digits, so jobs of one test do not clash.
  job.job_number = row.job_number.empty() ? "A-" + uuid_string(job.id).substr(24) : row.job_number;
  job.status = row.status;
  job.data.customer_id = row.customer_id;
  job.data.vehicle_id = row.vehicle_id;
  job.meta = new_record_meta(context.at, context.actor_id);
  if (row.archived) job.meta.archived_at = context.at;
  auto written = in_write_transaction(db, [&](store::Transaction& tx) { return store::insert_row(tx, job); });
  if (!written) throw std::runtime_error(written.error().message());
}

Json audit_of(FrameDatabase& db, const Identifier& entity_id) {
  return db.rows(fmt::format(
      "SELECT entity_type, entity_version, action, details, operation_id, at FROM audit_log "
      "WHERE entity_id = '{}' ORDER BY entity_version",
      uuid_string(entity_id)));
}

Json outbox_of(FrameDatabase& db, const Identifier& entity_id) {
  return db.rows(fmt::format(
      "SELECT entity_type, entity_version, operation, payload FROM sync_outbox WHERE entity_id = '{}' ORDER BY seq",
      uuid_string(entity_id)));
}

}  // namespace korvanta::core::testing
