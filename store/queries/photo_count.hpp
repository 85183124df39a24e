// How many photos a job shows: the case view needs only their number, not the records.
#pragma once

#include <cstdint>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::store {

// The job's photos in the organization that are not archived.
Result<std::uint64_t> count_active_photos(Connection connection, const Identifier& organization_id,
                                          const Identifier& job_id);

}  // namespace korvanta::store
