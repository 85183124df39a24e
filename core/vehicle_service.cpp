/*
 * Fits vehicles into the shared flow for creating, updating and archiving master records.
 * MasterRecordTraits supplies the entity type, the action names and the validation, and each
 * function adds a lambda with the one check its action needs. The shared functions run that check
 * with the scope of the action, so its reads go through the same transaction as the write.
 */
#include "core/vehicle_service.hpp"

#include "core/master_record.hpp"
#include "core/services/helpers.hpp"
#include "core/vehicle_rules.hpp"
#include "core/job_status.hpp"
#include "store/rows/job_counts.hpp"

namespace korvanta::core {

// The shared templates look up these members by name. The specialisation has to stand before the
// functions below, which instantiate the templates for store::Vehicle.
template <>
struct MasterRecordTraits<store::Vehicle> {
  static constexpr EntityType type = EntityType::vehicle;
  static constexpr std::string_view create_action = "vehicle.create";
  static constexpr std::string_view update_action = "vehicle.update";
  static constexpr std::string_view archive_action = "vehicle.set_archived";
  static constexpr std::string_view archived_rule = "vehicle_archived";

  static Result<store::VehicleData> validate(store::VehicleData data) { return validate_vehicle_data(std::move(data)); }
};

namespace {

Result<void> check_customer(ActionScope& scope, const Identifier& customer_id) {
  TRY(check_customer_not_archived(scope.tx(), scope.context(), customer_id));
  return {};
}

}  // namespace

Result<store::Vehicle> vehicle_create(store::Transaction& tx, const store::OperationContext& context,
                                      const Identifier& operation_id, store::VehicleData data) {
  auto named_customer = [](ActionScope& scope, const store::VehicleData& d) -> Result<void> {
    // A vehicle may be created without a customer, and then nothing is looked up.
    if (!d.customer_id) return {};
    return check_customer(scope, *d.customer_id);
  };
  return create_master_record<store::Vehicle>(tx, context, operation_id, std::move(data), named_customer);
}

Result<store::Vehicle> vehicle_update(store::Transaction& tx, const store::OperationContext& context,
                                      const Identifier& operation_id, const Identifier& vehicle_id,
                                      std::uint64_t expected_version, store::VehicleData data) {
  auto new_customer = [](ActionScope& scope, const store::Vehicle& stored, const store::VehicleData& d) -> Result<void> {
    // With customer A stored, data naming A passes unchecked and data naming B has B checked. A
    // vehicle stored without a customer differs from any named one, so its first customer is
    // checked too.
    if (!d.customer_id || d.customer_id == stored.data.customer_id) return {};
    return check_customer(scope, *d.customer_id);
  };
  return update_master_record<store::Vehicle>(tx, context, operation_id, vehicle_id, expected_version,
                                              std::move(data), new_customer);
}

Result<store::Vehicle> vehicle_set_archived(store::Transaction& tx, const store::OperationContext& context,
                                            const Identifier& operation_id, const Identifier& vehicle_id,
                                            std::uint64_t expected_version, bool archived) {
  // The lambda does not see `archived`, so leaving the check out on a restore is up to
  // set_master_record_archived.
  auto no_open_jobs = [](ActionScope& scope, const store::Vehicle& stored) -> Result<void> {
    const auto open = TRY(store::count_jobs_of_vehicle(scope.tx(), scope.context().organization_id, stored.id,
                                                        kClosedJobStatuses));
    // One job outside kClosedJobStatuses is enough to refuse.
    if (open > 0) return std::unexpected(CoreError::rule("vehicle_has_open_jobs"));
    return {};
  };
  return set_master_record_archived<store::Vehicle>(tx, context, operation_id, vehicle_id, expected_version, archived,
                                                    no_open_jobs);
}

}  // namespace korvanta::core
