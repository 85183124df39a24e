/*
 * Turns missing and archived records into the errors a write action returns, and pairs a stored
 * setting with its change record. The reference checks load through load_or_not_found, and the
 * first error leaves through TRY with the later references unread.
 */
#include "core/services/helpers.hpp"

#include "store/rows/settings.hpp"

namespace korvanta::core {

Result<void> check_references_not_archived(store::Transaction& tx, const store::OperationContext& context,
                                           const store::JobData& job) {
  TRY(check_customer_not_archived(tx, context, job.customer_id));
  // Vehicle and employee are optional on a job: without an id the lookup is skipped, so only a
  // named reference can fail.
  if (job.vehicle_id) {
    const auto vehicle = TRY(load_or_not_found<store::Vehicle>(tx, context, *job.vehicle_id));
    if (vehicle.meta.archived_at) return std::unexpected(CoreError::rule("vehicle_archived"));
  }
  if (job.assigned_employee_id) {
    const auto employee = TRY(load_or_not_found<store::Employee>(tx, context, *job.assigned_employee_id));
    if (employee.meta.archived_at) return std::unexpected(CoreError::rule("employee_archived"));
  }
  return {};
}

Result<store::Customer> check_customer_not_archived(store::Transaction& tx, const store::OperationContext& context,
                                                    const Identifier& customer_id) {
  auto customer = TRY(load_or_not_found<store::Customer>(tx, context, customer_id));
  if (customer.meta.archived_at) return std::unexpected(CoreError::rule("customer_archived"));
  return customer;
}

CoreError not_found_error(std::string_view entity, const Identifier& id) {
  return CoreError::not_found(entity, uuid_string(id));
}

CoreError calculation_not_found(const Identifier& id) { return not_found_error("job_calculation", id); }

Result<std::uint64_t> save_setting(ActionScope& scope, std::string_view key, const Json& value,
                                   std::optional<std::uint64_t> expected_version) {
  const auto version = TRY(store::write_setting(scope.tx(), scope.context(), key, value, expected_version));
  // The change carries the version the write returned, not expected_version, which is empty on a
  // first save. An error here comes after the setting was written, so only the transaction's
  // rollback undoes it.
  TRY(scope.record(setting_change(key, version, value)));
  return version;
}

}  // namespace korvanta::core
