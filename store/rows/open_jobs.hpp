// How many open jobs still point at a customer or a vehicle: archiving either is refused while
// any does. A job is open unless its status is "bezahlt" or "storniert"; archived jobs count.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// The job column that refers to the counted record. Each picks a fixed statement: the column
// name never comes from a caller's text.
enum class JobReference : std::uint8_t { customer_id, vehicle_id };

Result<std::uint64_t> count_open_jobs_referencing(Transaction& tx, JobReference column,
                                                  const Identifier& organization_id, std::string_view referenced_id);

Result<std::uint64_t> count_open_jobs_of_customer(Transaction& tx, const Identifier& organization_id,
                                                  const Identifier& customer_id);
Result<std::uint64_t> count_open_jobs_of_vehicle(Transaction& tx, const Identifier& organization_id,
                                                 const Identifier& vehicle_id);

}  // namespace korvanta::store
