#include "core/vehicle_view.hpp"

#include <utility>

#include "core/customer_record.hpp"
#include "store/queries/job_items.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {

Result<std::vector<VehicleListItem>> list_vehicle_items(store::Store& store, const Identifier& organization_id,
                                                        const std::optional<Identifier>& customer_id,
                                                        std::optional<std::string_view> search) {
  auto rows = TRY(store::list_vehicles_with_names(store.connection, organization_id, customer_id, search));
  std::vector<VehicleListItem> items;
  items.reserve(rows.size());
  for (auto& row : rows) {
    std::optional<std::string> name;
    if (row.customer) name = customer_display_name(*row.customer);
    items.push_back({std::move(row.vehicle), std::move(name)});
  }
  return items;
}

Result<std::optional<VehicleView>> vehicle_view(store::Store& store, const Identifier& organization_id,
                                                const Identifier& vehicle_id) {
  auto vehicle = TRY(store::find_record<store::Vehicle>(store.connection, organization_id, vehicle_id));
  if (!vehicle) return std::nullopt;
  std::optional<std::string> name;
  if (vehicle->data.customer_id) {
    auto customer = TRY(store::find_record<store::Customer>(store.connection, organization_id, *vehicle->data.customer_id));
    if (customer) name = customer_display_name(customer->data);
  }
  auto rows = TRY(store::vehicle_jobs_with_names(store.connection, organization_id, vehicle_id));
  std::vector<JobListItem> items;
  items.reserve(rows.size());
  for (auto& row : rows) items.push_back(job_list_item(std::move(row)));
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
