// The records that belong to one job and list the same way: its photos and its case documents.
#pragma once

#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/queries/list_statements.hpp"
#include "store/rows/connection.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::store {

// `current` leaves the archived records out, `with_archived` keeps them: two fixed statements, so
// the archived filter stays a lookup in the (job_id, archived_at) index.
template <class Record>
Result<std::vector<Record>> list_job_records(Connection connection, ListQuery current, ListQuery with_archived,
                                             const Identifier& organization_id, const Identifier& job_id,
                                             bool include_archived) {
  return read_records_of<Record>(connection, list_statement(include_archived ? with_archived : current),
                                 record_from_row<Record>, organization_id, job_id);
}

}  // namespace korvanta::store
