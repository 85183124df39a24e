// The employee commands: the list and the three writes.
#include <utility>

#include "core/employee.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/search_text.hpp"
#include "desktop/commands/update_row.hpp"
#include "store/queries/master_data_lists.hpp"

namespace korvanta::desktop {

namespace {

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
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto data = TRY(c.args.payload("data", store::read_record_data<store::Employee>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return core::employee_create(tx, context, op, std::move(data));
                               }),
                store::record_text<store::Employee>);
}

Outcome update_employee(Call& c) {
  return update_record_row<store::Employee>(c, "data", core::employee_update);
}

Outcome set_employee_archived(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto archived = TRY(c.args.flag("archived"));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier employee = TRY(parse_id(id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return core::employee_set_archived(tx, context, op, employee, version, archived);
                               }),
                store::record_text<store::Employee>);
}

constexpr CommandRow kRows[] = {
    {"list_employees", Runs::here, list_employees},
    {"create_employee", Runs::here, create_employee},
    {"update_employee", Runs::here, update_employee},
    {"set_employee_archived", Runs::here, set_employee_archived},
};

}  // namespace

CommandRows employee_rows() { return kRows; }

}  // namespace korvanta::desktop
