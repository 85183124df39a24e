/*
 * Reads vehicles for the list and the detail, joins each with its customer's display name and
 * writes the JSON. The list can be made in two ways: list_vehicle_items gathers items for
 * write_vehicle_list, while vehicle_list_answer writes each row into the text as it is read. Both
 * must give the same bytes, so a change in append_vehicle_list_item needs its match in
 * append_vehicle_item_row. The detail is read by vehicle_view and written by write_vehicle_view.
 */
#include "core/vehicle_view.hpp"

#include <utility>

#include "base/json_valid_string.hpp"
#include "core/customer_rules.hpp"
#include "store/queries/job_items.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {

Result<std::vector<VehicleListItem>> list_vehicle_items(store::Store& store, const Identifier& organization_id,
                                                        const std::optional<Identifier>& customer_id,
                                                        std::optional<std::string_view> search) {
  std::vector<VehicleListItem> items;
  TRY(store::list_vehicles_with_names(store.connection, organization_id, customer_id, search,
                                      [&](store::VehicleWithName&& row) {
                                        std::optional<std::string> name;
                                        // Without a customer row the name stays unset; the vehicle
                                        // is listed all the same.
                                        if (row.customer) name = customer_display_name(*row.customer);
                                        items.push_back({std::move(row.vehicle), std::move(name)});
                                      }));
  return items;
}

namespace {

// The item of one row straight into the text: the bytes of append_vehicle_list_item for the item
// made of the same row.
store::ColumnResult<void> append_vehicle_item_row(std::string& out, const store::VehicleItemRow& row) {
  out.push_back('{');
  // The members come without braces, which is why this function writes both braces and the comma
  // before customer_name. A failure from here on leaves the object unfinished in `out`, so the
  // text is of use only after success.
  TRY(row.append_vehicle_members(out));
  const auto customer = TRY(row.customer());
  out += ",\"customer_name\":";
  if (customer) {
    append_valid_json_string(out, customer_display_name(*customer));
  } else {
    out += "null";
  }
  out.push_back('}');
  return {};
}

// Lives as long as the program and is handed to the ListText of each vehicle_list_answer call, so
// the calls share it.
LastListSize vehicle_list_sizes;

}  // namespace

Result<std::string> vehicle_list_answer(store::Store& store, const Identifier& organization_id,
                                        const std::optional<Identifier>& customer_id,
                                        std::optional<std::string_view> search, AnswerPieces* pieces) {
  ListText text(pieces, vehicle_list_sizes);
  TRY(store::list_vehicle_item_rows(store.connection, organization_id, customer_id, search,
                                    [&](const store::VehicleItemRow& row) {
                                      // next_item gives the string that this row's object is
                                      // appended to. A row that fails ends the whole answer with
                                      // its error.
                                      return append_vehicle_item_row(text.next_item(), row);
                                    }));
  return std::move(text).finish();
}

Result<std::optional<VehicleView>> vehicle_view(store::Store& store, const Identifier& organization_id,
                                                const Identifier& vehicle_id) {
  auto vehicle = TRY(store::find_record<store::Vehicle>(store.connection, organization_id, vehicle_id));
  // An unknown vehicle is an empty success and not an error, and it is settled before the customer
  // and the jobs are read.
  if (!vehicle) return std::nullopt;
  std::optional<std::string> name;
  if (vehicle->data.customer_id) {
    auto customer = TRY(store::find_record<store::Customer>(store.connection, organization_id, *vehicle->data.customer_id));
    // A customer id whose row is not found leaves the name unset and does not fail the view.
    if (customer) name = customer_display_name(customer->data);
  }
  std::vector<JobListItem> items;
  TRY(store::vehicle_jobs_with_names(store.connection, organization_id, vehicle_id,
                                     [&](store::JobWithNames&& row) { items.push_back(job_list_item(std::move(row))); }));
  return VehicleView{std::move(*vehicle), std::move(name), std::move(items)};
}

void append_vehicle_list_item(std::string& out, const VehicleListItem& item) {
  out.push_back('{');
  store::append_record_members(out, item.vehicle);
  out += ",\"customer_name\":";
  append_json(out, item.customer_name);
  out.push_back('}');
}

std::string write_vehicle_list(const std::vector<VehicleListItem>& items) {
  return store::json_list_text(items, append_vehicle_list_item);
}

// Starts with the same members as a list item and adds the jobs, each written by
// append_job_list_item as in the job list.
std::string write_vehicle_view(const VehicleView& view) {
  std::string out = "{";
  store::append_record_members(out, view.vehicle);
  out += ",\"customer_name\":";
  append_json(out, view.customer_name);
  out += ",\"jobs\":";
  out += store::json_list_text(view.jobs, append_job_list_item);
  out.push_back('}');
  return out;
}

}  // namespace korvanta::core
