// The customer commands: the list, the detail and the three writes.
#include <utility>

#include "core/customer.hpp"
#include "core/customer_view.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/search_text.hpp"
#include "desktop/commands/update_row.hpp"
#include "store/queries/master_data_lists.hpp"

namespace korvanta::desktop {

namespace {

Outcome list_customers(Call& c) {
  AppState* state = TRY(c.state());
  auto search = TRY(c.args.optional_text("search"));
  auto include_archived = TRY(c.args.flag("includeArchived"));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                return store::store_list_customers(store, context.organization_id,
                                                                   effective_search(search), include_archived);
                              }),
                store::record_list_text<store::Customer>);
}

Outcome get_customer(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier customer = TRY(parse_id(id));
  return answer(found_or_not_found(run_read_body(*state,
                                                 [&](store::Store& store, const store::OperationContext& context) {
                                                   return core::customer_view(store, context.organization_id,
                                                                              customer);
                                                 }),
                                   "customer"),
                core::write_customer_view);
}

Outcome create_customer(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto data = TRY(c.args.payload("data", store::read_record_data<store::Customer>));
  const Identifier op = TRY(parse_id(op_id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return core::customer_create(tx, context, op, std::move(data));
                               }),
                store::record_text<store::Customer>);
}

Outcome update_customer(Call& c) {
  return update_record_row<store::Customer>(c, "data", core::customer_update);
}

Outcome set_customer_archived(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto archived = TRY(c.args.flag("archived"));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier customer = TRY(parse_id(id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return core::customer_set_archived(tx, context, op, customer, version, archived);
                               }),
                store::record_text<store::Customer>);
}

constexpr CommandRow kRows[] = {
    {"list_customers", Runs::here, list_customers},
    {"get_customer", Runs::here, get_customer},
    {"create_customer", Runs::here, create_customer},
    {"update_customer", Runs::here, update_customer},
    {"set_customer_archived", Runs::here, set_customer_archived},
};

}  // namespace

CommandRows customer_rows() { return kRows; }

}  // namespace korvanta::desktop
