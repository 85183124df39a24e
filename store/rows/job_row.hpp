// The rows of `job`: the whole-record writers, the reader and the lookup by id.
#pragma once

#include <optional>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/column.hpp"
#include "store/records/job.hpp"
#include "store/rows/connection.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// The job number is drawn before; a number already used in the organization is refused by the
// table's unique constraint.
Result<void> insert_job_row(Transaction& tx, const Job& job);
// `job.meta.version` is already raised by one; an update never changes `job_number`.
Result<void> update_job_row(Transaction& tx, const Job& job);

// One row of a select that named the job column list.
ColumnResult<Job> job_from_row(const Row& row);

// The organization's job of this id, archived or not; none when there is no such row (also when
// the id belongs to another organization).
Result<std::optional<Job>> query_job_by_id(Connection connection, const Identifier& organization_id,
                                           const Identifier& job_id);
Result<std::optional<Job>> find_job(Transaction& tx, const Identifier& organization_id, const Identifier& job_id);

}  // namespace korvanta::store
