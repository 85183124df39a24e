#include "core/vehicle_view.hpp"

#include <utility>

#include "core/customer_record.hpp"
#include "core/vehicle_record.hpp"
#include "store/queries/master_data_lists.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {

namespace {

// The display name of the customer, none without a customer id or without its row.
Result<std::optional<std::string>> customer_name_of(store::Store& store, const Identifier& organization_id,
                                                    const std::optional<Identifier>& customer_id) {
  if (!customer_id) return std::nullopt;
  auto customer = TRY(store::find_record<store::Customer>(store.connection, organization_id, *customer_id));
  if (!customer) return std::nullopt;
  return customer_display_name(customer->data);
}

}  // namespace

Result<std::vector<VehicleListItem>> list_vehicle_items(store::Store& store, const Identifier& organization_id,
                                                        const std::optional<Identifier>& customer_id,
                                                        std::optional<std::string_view> search) {
  auto vehicles = TRY(store::store_list_vehicles(store, organization_id, customer_id, search));
  std::vector<VehicleListItem> items;
  items.reserve(vehicles.size());
  for (auto& vehicle : vehicles) {
    auto name = TRY(customer_name_of(store, organization_id, vehicle.data.customer_id));
    items.push_back({std::move(vehicle), std::move(name)});
  }
  return items;
}

Result<std::optional<VehicleView>> vehicle_view(store::Store& store, const Identifier& organization_id,
                                                const Identifier& vehicle_id) {
  auto vehicle = TRY(store::find_record<store::Vehicle>(store.connection, organization_id, vehicle_id));
  if (!vehicle) return std::nullopt;
  auto name = TRY(customer_name_of(store, organization_id, vehicle->data.customer_id));
  auto jobs = TRY(store::store_list_jobs(store, organization_id, std::nullopt));
  std::vector<JobListItem> items;
  for (auto& job : jobs) {
    if (job.data.vehicle_id != vehicle_id) continue;
    items.push_back(TRY(job_list_item(store, organization_id, std::move(job))));
  }
  return VehicleView{std::move(*vehicle), std::move(name), std::move(items)};
}

OrderedJson vehicle_list_item_json(const VehicleListItem& item) {
  OrderedJson json(item.vehicle);
  json["customer_name"] = item.customer_name;
  return json;
}

std::string write_vehicle_list(const std::vector<VehicleListItem>& items) {
  OrderedJson list = OrderedJson::array();
  for (const auto& item : items) list.push_back(vehicle_list_item_json(item));
  return to_compact_text(list);
}

std::string write_vehicle_view(const VehicleView& view) {
  OrderedJson json = OrderedJson(view.vehicle);
  json["customer_name"] = view.customer_name;
  OrderedJson jobs = OrderedJson::array();
  for (const auto& item : view.jobs) jobs.push_back(job_list_item_json(item));
  json["jobs"] = std::move(jobs);
  return to_compact_text(json);
}

}  // namespace korvanta::core
