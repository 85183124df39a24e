// How many records the organization holds, counted by the database: what the start screen shows
// without reading the records themselves.
#pragma once

#include <array>
#include <cstdint>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/job.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::store {

struct RecordCounts {
  std::uint64_t customers = 0;         // not archived
  std::uint64_t vehicles = 0;          // not archived
  std::uint64_t open_drafts = 0;       // drafts not yet issued
  std::uint64_t issued_documents = 0;  // invoices and cancellations
  friend bool operator==(const RecordCounts&, const RecordCounts&) = default;
};

Result<RecordCounts> count_records(Connection connection, const Identifier& organization_id);

// The organization's jobs of every status, archived ones too, at the place of their status in
// the declaration order of JobStatus.
using JobsPerStatus = std::array<std::uint64_t, kJobStatusKeys.size()>;
Result<JobsPerStatus> count_jobs_per_status(Connection connection, const Identifier& organization_id);

}  // namespace korvanta::store
