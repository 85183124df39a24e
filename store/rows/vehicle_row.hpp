// The rows of `vehicle`: the whole-record writers, the reader and the lookup by id.
#pragma once

#include <optional>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/column.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/connection.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

Result<void> insert_vehicle_row(Transaction& tx, const Vehicle& vehicle);
// `vehicle.meta.version` is already raised by one.
Result<void> update_vehicle_row(Transaction& tx, const Vehicle& vehicle);

// One row of a select that named the vehicle column list.
ColumnResult<Vehicle> vehicle_from_row(const Row& row);

// The organization's vehicle of this id, archived or not; none when there is no such row (also when
// the id belongs to another organization).
Result<std::optional<Vehicle>> query_vehicle_by_id(Connection connection, const Identifier& organization_id,
                                                   const Identifier& vehicle_id);
Result<std::optional<Vehicle>> find_vehicle(Transaction& tx, const Identifier& organization_id,
                                            const Identifier& vehicle_id);

}  // namespace korvanta::store
