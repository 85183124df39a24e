/*
 * Maps a vehicle record to its table row and back. Both writers send the same full list of named
 * values, and the lookups hand vehicle_from_row to the shared by-id query as the reader of the row
 * found. A column added to the record has to be added to the value list and to the reader alike.
 */
#include "store/rows/vehicle_row.hpp"

#include "store/rows/record_query.hpp"
#include "store/rows/versioned_row.hpp"

namespace korvanta::store {

namespace {

// The names given here become statement parameters, so they must match the table's column names;
// the order of the calls does not matter to the binding. The id and organization come in through
// the constructor, the version and timestamps through meta.
RowValues vehicle_values(const Vehicle& vehicle) {
  const auto& d = vehicle.data;
  RowValues values(vehicle.id, vehicle.organization_id);
  values.id("customer_id", d.customer_id)
      .text("make", d.make)
      .text("model", d.model)
      .text("variant", d.variant)
      .text("registration_number", d.registration_number)
      .text("vin", d.vin)
      .date("first_registration", d.first_registration)
      .text("color", d.color)
      .integer("mileage_km", d.mileage_km)
      .text("notes", d.notes)
      .meta(vehicle.meta);
  return values;
}

}  // namespace

Result<void> insert_vehicle_row(Transaction& tx, const Vehicle& vehicle) {
  return insert_row(tx, RowTable::vehicle, vehicle_values(vehicle));
}

// The record carries the new version: to replace a row stored at version 4, `vehicle.meta.version`
// is 5.
Result<void> update_vehicle_row(Transaction& tx, const Vehicle& vehicle) {
  return update_row(tx, RowTable::vehicle, vehicle_values(vehicle));
}

// Columns are found by name, and the first one that fails ends the read, so the order of these
// lines decides which error is reported for a row with several bad columns.
ColumnResult<Vehicle> vehicle_from_row(const Row& row) {
  Vehicle v;
  auto& d = v.data;
  // Taken first and narrowed later: a value of the wrong storage class is reported before any
  // other column, one out of range only at its own place.
  auto mileage = TRY(row.optional_integer("mileage_km"));
  v.id = TRY(id_column(row, "id"));
  v.organization_id = TRY(id_column(row, "organization_id"));
  d.customer_id = TRY(optional_id_column(row, "customer_id"));
  d.make = TRY(row.text("make"));
  d.model = TRY(row.optional_text("model"));
  d.variant = TRY(row.optional_text("variant"));
  d.registration_number = TRY(row.optional_text("registration_number"));
  d.vin = TRY(row.optional_text("vin"));
  d.first_registration = TRY(optional_date_column(row, "first_registration"));
  d.color = TRY(row.optional_text("color"));
  d.mileage_km = TRY(to_optional_u32(mileage));
  d.notes = TRY(row.optional_text("notes"));
  v.meta = TRY(record_meta_columns(row));
  return v;
}

Result<std::optional<Vehicle>> query_vehicle_by_id(Connection connection, const Identifier& organization_id,
                                                   const Identifier& vehicle_id) {
  return query_record_by_id<Vehicle>(connection, RowTable::vehicle, organization_id, vehicle_id, vehicle_from_row);
}

// The transaction is passed as the connection, so the lookup runs the same query as one made
// outside a transaction.
Result<std::optional<Vehicle>> find_vehicle(Transaction& tx, const Identifier& organization_id,
                                            const Identifier& vehicle_id) {
  return query_vehicle_by_id(tx, organization_id, vehicle_id);
}

}  // namespace korvanta::store
