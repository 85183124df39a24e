// The employee commands: the list and the three writes.
#include <utility>

#include "core/employee.hpp"
#include "core/employee_record.hpp"
#include "desktop/arguments.hpp"
#include "desktop/commands/master_data.hpp"
#include "desktop/commands/search_text.hpp"
#include "store/queries/master_data_lists.hpp"

namespace korvanta::desktop {

CommandResult<std::vector<store::Employee>> list_employees(AppState& state, const std::optional<std::string>& search,
                                                           bool include_archived) {
  return run_read_body(state, [&](store::Store& store, const store::OperationContext& context) {
    return store::store_list_employees(store, context.organization_id, effective_search(search), include_archived);
  });
}

CommandResult<store::Employee> run_create_employee(AppState& state, const Identifier& op_id, store::EmployeeData data) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return core::employee_create(tx, context, op_id, std::move(data));
  });
}

CommandResult<store::Employee> run_update_employee(AppState& state, const Identifier& op_id, const Identifier& id,
                                                   std::uint64_t version, store::EmployeeData data) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return core::employee_update(tx, context, op_id, id, version, std::move(data));
  });
}

CommandResult<store::Employee> run_set_employee_archived(AppState& state, const Identifier& op_id,
                                                         const Identifier& id, std::uint64_t version, bool archived) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return core::employee_set_archived(tx, context, op_id, id, version, archived);
  });
}

CommandResult<store::Employee> create_employee(AppState& state, std::string_view op_id, store::EmployeeData data) {
  const Identifier op = TRY(parse_id(op_id));
  return run_create_employee(state, op, std::move(data));
}

CommandResult<store::Employee> update_employee(AppState& state, std::string_view op_id, std::string_view id,
                                               std::uint64_t version, store::EmployeeData data) {
  const Identifier op = TRY(parse_id(op_id));
  const Identifier employee = TRY(parse_id(id));
  return run_update_employee(state, op, employee, version, std::move(data));
}

CommandResult<store::Employee> set_employee_archived(AppState& state, std::string_view op_id, std::string_view id,
                                                     std::uint64_t version, bool archived) {
  const Identifier op = TRY(parse_id(op_id));
  const Identifier employee = TRY(parse_id(id));
  return run_set_employee_archived(state, op, employee, version, archived);
}

std::string employee_text(const store::Employee& employee) { return core::employee_to_json_text(employee); }

std::string employee_list_text(const std::vector<store::Employee>& employees) {
  OrderedJson list = OrderedJson::array();
  for (const auto& employee : employees) list.push_back(OrderedJson(employee));
  return to_compact_text(list);
}

}  // namespace korvanta::desktop
