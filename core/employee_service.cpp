/*
 * Connects the three employee write actions to the shared master record templates.
 * MasterRecordTraits supplies what is particular to employees: the entity type, the action names,
 * the rule code and the validation. Each function passes on the caller's transaction, context and
 * operation id and returns the template's result, and none of them commits.
 */
#include "core/employee_service.hpp"

#include "core/employee_rules.hpp"
#include "core/master_record.hpp"
#include "core/services/helpers.hpp"

namespace korvanta::core {

// Must stay above the functions below: a specialization has to be declared before the first use
// that would instantiate the template.
template <>
struct MasterRecordTraits<store::Employee> {
  static constexpr EntityType type = EntityType::employee;
  static constexpr std::string_view create_action = "employee.create";
  static constexpr std::string_view update_action = "employee.update";
  static constexpr std::string_view archive_action = "employee.set_archived";
  static constexpr std::string_view archived_rule = "employee_archived";

  // Returns the normalised data, so a caller should go on with the result and not with its own
  // input.
  static Result<store::EmployeeData> validate(store::EmployeeData data) { return validate_employee_data(std::move(data)); }
};

Result<store::Employee> employee_create(store::Transaction& tx, const store::OperationContext& context,
                                        const Identifier& operation_id, store::EmployeeData data) {
  return create_master_record<store::Employee>(tx, context, operation_id, std::move(data));
}

Result<store::Employee> employee_update(store::Transaction& tx, const store::OperationContext& context,
                                        const Identifier& operation_id, const Identifier& employee_id,
                                        std::uint64_t expected_version, store::EmployeeData data) {
  // The expected version is handed on as given; nothing is compared here.
  return update_master_record<store::Employee>(tx, context, operation_id, employee_id, expected_version,
                                               std::move(data));
}

Result<store::Employee> employee_set_archived(store::Transaction& tx, const store::OperationContext& context,
                                              const Identifier& operation_id, const Identifier& employee_id,
                                              std::uint64_t expected_version, bool archived) {
  // One action serves both directions: true archives, false restores.
  return set_master_record_archived<store::Employee>(tx, context, operation_id, employee_id, expected_version,
                                                     archived);
}

}  // namespace korvanta::core
