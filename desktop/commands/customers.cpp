// The customer commands: the list, the detail and the three writes.
#include <utility>

#include <vector>

#include "core/answer_shapes.hpp"
#include "core/customer_service.hpp"
#include "core/customer_view.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/search_text.hpp"
#include "desktop/commands/update_row.hpp"
#include "store/queries/master_data_lists.hpp"

namespace korvanta::desktop {

namespace {

// The store function writes the JSON itself while reading the rows, so the result goes through
// answer_text, which takes finished text, and not through answer with a writer.
Outcome list_customers(Call& c) {
  AppState* state = TRY(c.state());
  auto search = TRY(c.args.optional_text("search"));
  auto include_archived = TRY(c.args.flag("includeArchived"));
  return answer_text(run_read_body(*state, [&](store::Store& store, const store::OperationContext& context) {
    // The lambda captures by reference, which holds because the read body has finished before this
    // function returns.
    return store::customer_list_text(store, context.organization_id, effective_search(search), include_archived,
                                     c.pieces());
  }));
}

// An id that is no identifier is refused by parse_id before the store is used; a well-formed id
// without a customer is refused as a missing "customer".
Outcome get_customer(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier customer = TRY(parse_id(id));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                return found_or_not_found(core::customer_view(store, context.organization_id, customer),
                                                          "customer");
                              }),
                core::write_customer_view);
}

Outcome create_customer(Call& c) {
  return create_record_row<store::Customer>(c, core::customer_create);
}

// The payload key is passed to the helper and has to equal the one in the kRows entry, here
// "data".
Outcome update_customer(Call& c) {
  return update_record_row<store::Customer>(c, "data", core::customer_update);
}

Outcome set_customer_archived(Call& c) {
  return archive_record_row<store::Customer>(c, core::customer_set_archived);
}

using store::Customer;

// Only the list uses Runs::pieces, as its length grows with the number of customers; the other
// rows each answer a single customer on the calling thread.
constexpr CommandRow kRows[] = {
    {"list_customers", Runs::pieces, list_customers, {optional_text("search"), flag("includeArchived")},
     answers<std::vector<Customer>>},
    {"get_customer", Runs::here, get_customer, {text("id")}, answers<core::CustomerView>},
    {"create_customer", Runs::here, create_customer, {text("opId"), record_data<Customer>("data")}, answers<Customer>},
    {"update_customer", Runs::here, update_customer,
     {text("opId"), text("id"), version("version"), record_data<Customer>("data")}, answers<Customer>},
    {"set_customer_archived", Runs::here, set_customer_archived,
     {text("opId"), text("id"), version("version"), flag("archived")}, answers<Customer>},
};

}  // namespace

// kRows has internal linkage, so each area can use that name for its own table.
CommandRows customer_rows() { return kRows; }

}  // namespace korvanta::desktop
