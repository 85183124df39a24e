/*
 * Binds the shared master-record write path to customers. The traits supply the entity type,
 * action names, archived rule and validation, and the three functions forward to the create,
 * update and archive templates inside the caller's transaction. Archiving alone adds logic here: a
 * check for open jobs, handed over as a callback.
 */
#include "core/customer_service.hpp"

#include "core/customer_rules.hpp"
#include "core/master_record.hpp"
#include "core/services/helpers.hpp"
#include "core/job_status.hpp"
#include "store/rows/job_counts.hpp"

namespace korvanta::core {

// The templates find these by record type, so this specialisation has to stand before the first
// function below that instantiates one with store::Customer.
template <>
struct MasterRecordTraits<store::Customer> {
  static constexpr EntityType type = EntityType::customer;
  static constexpr std::string_view create_action = "customer.create";
  static constexpr std::string_view update_action = "customer.update";
  static constexpr std::string_view archive_action = "customer.set_archived";
  static constexpr std::string_view archived_rule = "customer_archived";

  static Result<store::CustomerData> validate(store::CustomerData data) { return validate_customer_data(std::move(data)); }
};

Result<store::Customer> customer_create(store::Transaction& tx, const store::OperationContext& context,
                                        const Identifier& operation_id, store::CustomerData data) {
  return create_master_record<store::Customer>(tx, context, operation_id, std::move(data));
}

Result<store::Customer> customer_update(store::Transaction& tx, const store::OperationContext& context,
                                        const Identifier& operation_id, const Identifier& customer_id,
                                        std::uint64_t expected_version, store::CustomerData data) {
  return update_master_record<store::Customer>(tx, context, operation_id, customer_id, expected_version,
                                               std::move(data));
}

Result<store::Customer> customer_set_archived(store::Transaction& tx, const store::OperationContext& context,
                                              const Identifier& operation_id, const Identifier& customer_id,
                                              std::uint64_t expected_version, bool archived) {
  // Counts through the scope's own transaction, so the check and the archiving see the same state.
  // Of three jobs, two paid and one neither paid nor cancelled, open is 1 and the archiving is
  // refused; with all three paid or cancelled it is 0 and passes.
  auto no_open_jobs = [](ActionScope& scope, const store::Customer& stored) -> Result<void> {
    const auto open = TRY(store::count_jobs_of_customer(scope.tx(), scope.context().organization_id, stored.id,
                                                        kClosedJobStatuses));
    if (open > 0) return std::unexpected(CoreError::rule("customer_has_open_jobs"));
    return {};
  };
  // The check is passed whichever way `archived` points and does not look at it, so restoring a
  // customer with open jobs relies on the template leaving the check out.
  return set_master_record_archived<store::Customer>(tx, context, operation_id, customer_id, expected_version,
                                                     archived, no_open_jobs);
}

}  // namespace korvanta::core
