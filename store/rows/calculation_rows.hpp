// The rows of a job's damage calculation (store/records/job_calculation.hpp): `job_calculation`
// (one per job, versioned) and `job_calculation_revision` (one append-only row per saved version,
// so no earlier calculation is lost). The calculation's data is kept whole as its compact JSON text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "base/timestamp.hpp"
#include "store/records/job_calculation.hpp"
#include "store/rows/connection.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// Written with insert_row and update_row (record_row.hpp): a second calculation for the same job is
// refused by the table (`job_id` is unique) as Storage; an update writes only `data`, `version`,
// `updated_at` and `updated_by`.
// The revision of the version just written: a copy of the calculation's row as it now stands (its
// data, version, `updated_at` and `updated_by`), so the revision cannot differ from what was saved.
Result<void> insert_calculation_revision(Transaction& tx, const Identifier& calculation_id, Money net_total);

// The statement of the lookup below: the calculation's columns (its field list) of the job's row
// in the organization, the job bound first.
const std::string& calculation_by_job_sql();

// The job's calculation in the organization, or none.
Result<std::optional<JobCalculation>> find_job_calculation(Connection connection, const Identifier& organization_id,
                                                           const Identifier& job_id);

// One saved version as the case view lists it.
struct CalculationRevisionRow {
  std::uint64_t version = 0;
  Money net_total = 0;
  Timestamp saved_at;
  // The saving actor's display name.
  std::string saved_by;
  friend bool operator==(const CalculationRevisionRow&, const CalculationRevisionRow&) = default;
};

// The revisions of one calculation, highest version first; empty when it has none. The calculation
// id alone selects: it already belongs to one organization.
Result<std::vector<CalculationRevisionRow>> list_calculation_revisions(Connection connection,
                                                                       const Identifier& calculation_id);

}  // namespace korvanta::store
