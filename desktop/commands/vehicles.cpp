// The vehicle commands: the list, the detail and the three writes.
#include <utility>

#include "core/answer_shapes.hpp"
#include "core/vehicle_service.hpp"
#include "core/vehicle_view.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "desktop/commands/search_text.hpp"
#include "desktop/commands/update_row.hpp"

namespace korvanta::desktop {

namespace {

// Reads both optional filters before parsing the customer id, so an argument of the wrong kind is
// refused ahead of a malformed id.
Outcome list_vehicles(Call& c) {
  AppState* state = TRY(c.state());
  auto customer_id = TRY(c.args.optional_text("customerId"));
  auto search = TRY(c.args.optional_text("search"));
  std::optional<Identifier> customer;
  // An absent customerId leaves the filter empty, while one that does not parse ends the call with
  // a refusal instead of listing unfiltered.
  if (customer_id) customer = TRY(parse_id(*customer_id));
  return answer_text(run_read_body(*state, [&](store::Store& store, const store::OperationContext& context) {
    // pieces() is null when the dispatcher was given none; the list then runs on the calling
    // thread.
    return core::vehicle_list_answer(store, context.organization_id, customer, effective_search(search), c.pieces());
  }));
}

Outcome get_vehicle(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  // Parsed before run_read_body, so a malformed id is refused without reaching the store.
  const Identifier vehicle = TRY(parse_id(id));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                return found_or_not_found(core::vehicle_view(store, context.organization_id, vehicle),
                                                          "vehicle");
                              }),
                core::write_vehicle_view);
}

Outcome create_vehicle(Call& c) {
  return create_record_row<store::Vehicle>(c, core::vehicle_create);
}

// "data" must match the key declared in kRows; it is read after opId, id and version.
Outcome update_vehicle(Call& c) {
  return update_record_row<store::Vehicle>(c, "data", core::vehicle_update);
}

// One command both archives and restores: the "archived" flag is passed on as the new value.
Outcome set_vehicle_archived(Call& c) {
  return archive_record_row<store::Vehicle>(c, core::vehicle_set_archived);
}

using store::Vehicle;

// Handlers read arguments by key themselves, so a key changed here must change there too; the
// front end's contract is written from these declarations.
constexpr CommandRow kRows[] = {
    {"list_vehicles", Runs::pieces, list_vehicles, {optional_text("customerId"), optional_text("search")},
     answers<std::vector<core::VehicleListItem>>},
    {"get_vehicle", Runs::here, get_vehicle, {text("id")}, answers<core::VehicleView>},
    {"create_vehicle", Runs::here, create_vehicle, {text("opId"), record_data<Vehicle>("data")}, answers<Vehicle>},
    {"update_vehicle", Runs::here, update_vehicle,
     {text("opId"), text("id"), version("version"), record_data<Vehicle>("data")}, answers<Vehicle>},
    {"set_vehicle_archived", Runs::here, set_vehicle_archived,
     {text("opId"), text("id"), version("version"), flag("archived")}, answers<Vehicle>},
};

}  // namespace

CommandRows vehicle_rows() { return kRows; }

}  // namespace korvanta::desktop
