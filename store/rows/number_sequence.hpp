// Number sequences: consecutive numbers per organization and series (job numbers, invoice and
// cancellation numbers), drawn inside the caller's write transaction so that a number is used up
// only when the row that carries it commits.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// 1 on the first draw of a series, then 2, 3, ... A draw whose transaction rolls back is handed
// out again by the next one.
Result<std::uint64_t> next_sequence_value(Transaction& tx, const Identifier& organization_id, std::string_view series);

}  // namespace korvanta::store
