// The employee commands: the list and the three writes.
#include <utility>

#include "core/employee_service.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/search_text.hpp"
#include "desktop/commands/update_row.hpp"
#include "store/queries/master_data_lists.hpp"

namespace korvanta::desktop {

namespace {

// Turns desktop calls on employee records into store reads and writes with JSON answers.
// list_employees reads its own arguments, queries within the organization of the operation context
// and writes the records as a list. The three writes pass their core function to shared row
// templates that handle the call. kRows ties each command name to its function, arguments and
// answer type, and employee_rows hands that table out.
Outcome list_employees(Call& c) {
  AppState* state = TRY(c.state());
  auto search = TRY(c.args.optional_text("search"));
  auto include_archived = TRY(c.args.flag("includeArchived"));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                return store::store_list_employees(store, context.organization_id,
                                                                   effective_search(search), include_archived);
                              }),
                store::record_list_text<store::Employee>);
}

Outcome create_employee(Call& c) {
  return create_record_row<store::Employee>(c, core::employee_create);
}

Outcome update_employee(Call& c) {
  // "data" names the argument that carries the record, so it must match the name in this command's
  // row.
  return update_record_row<store::Employee>(c, "data", core::employee_update);
}

Outcome set_employee_archived(Call& c) {
  return archive_record_row<store::Employee>(c, core::employee_set_archived);
}

using store::Employee;

// An argument name here must match the one its function reads: "includeArchived" stands in both
// places.
constexpr CommandRow kRows[] = {
    {"list_employees", Runs::here, list_employees, {optional_text("search"), flag("includeArchived")},
     answers<std::vector<Employee>>},
    {"create_employee", Runs::here, create_employee, {text("opId"), record_data<Employee>("data")}, answers<Employee>},
    {"update_employee", Runs::here, update_employee,
     {text("opId"), text("id"), version("version"), record_data<Employee>("data")}, answers<Employee>},
    {"set_employee_archived", Runs::here, set_employee_archived,
     {text("opId"), text("id"), version("version"), flag("archived")}, answers<Employee>},
};

}  // namespace

CommandRows employee_rows() { return kRows; }

}  // namespace korvanta::desktop
