// The vehicle commands: the list, the detail and the three writes.
#include <utility>

#include "core/customer_record.hpp"
#include "core/job_list.hpp"
#include "core/vehicle.hpp"
#include "core/vehicle_record.hpp"
#include "desktop/arguments.hpp"
#include "desktop/commands/master_data.hpp"
#include "desktop/commands/search_text.hpp"
#include "store/queries/master_data_lists.hpp"
#include "store/rows/customer_row.hpp"
#include "store/rows/vehicle_row.hpp"

namespace korvanta::desktop {

Result<std::optional<std::string>> vehicle_customer_name(store::Store& store, const Identifier& organization_id,
                                                         const std::optional<Identifier>& customer_id) {
  if (!customer_id) return std::nullopt;
  auto customer = TRY(store::query_customer_by_id(store.connection, organization_id, *customer_id));
  if (!customer) return std::nullopt;
  return core::customer_display_name(customer->data);
}

CommandResult<std::vector<core::VehicleListItem>> run_list_vehicles(AppState& state,
                                                                    const std::optional<Identifier>& customer_id,
                                                                    const std::optional<std::string>& search) {
  return run_read_body(
      state, [&](store::Store& store, const store::OperationContext& context) -> Result<std::vector<core::VehicleListItem>> {
        auto vehicles = TRY(store::store_list_vehicles(store, context.organization_id, customer_id, effective_search(search)));
        std::vector<core::VehicleListItem> items;
        items.reserve(vehicles.size());
        for (auto& vehicle : vehicles) {
          auto name = TRY(vehicle_customer_name(store, context.organization_id, vehicle.data.customer_id));
          items.push_back({std::move(vehicle), std::move(name)});
        }
        return items;
      });
}

CommandResult<std::vector<core::VehicleListItem>> list_vehicles(AppState& state,
                                                                const std::optional<std::string>& customer_id,
                                                                const std::optional<std::string>& search) {
  std::optional<Identifier> customer;
  if (customer_id) customer = TRY(parse_id(*customer_id));
  return run_list_vehicles(state, customer, search);
}

CommandResult<VehicleDetail> run_get_vehicle(AppState& state, const Identifier& id) {
  auto found = run_read_body(
      state, [&](store::Store& store, const store::OperationContext& context) -> Result<std::optional<VehicleDetail>> {
        auto vehicle = TRY(store::query_vehicle_by_id(store.connection, context.organization_id, id));
        if (!vehicle) return std::nullopt;
        auto name = TRY(vehicle_customer_name(store, context.organization_id, vehicle->data.customer_id));
        auto jobs = TRY(store::store_list_jobs(store, context.organization_id, std::nullopt));
        std::vector<core::JobListItem> items;
        for (auto& job : jobs) {
          if (job.data.vehicle_id != id) continue;
          items.push_back(TRY(core::job_list_item(store, context.organization_id, std::move(job))));
        }
        return VehicleDetail{std::move(*vehicle), std::move(name), std::move(items)};
      });
  return found_or_not_found(std::move(found), "vehicle");
}

CommandResult<VehicleDetail> get_vehicle(AppState& state, std::string_view id) {
  const Identifier parsed = TRY(parse_id(id));
  return run_get_vehicle(state, parsed);
}

CommandResult<store::Vehicle> run_create_vehicle(AppState& state, const Identifier& op_id, store::VehicleData data) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return core::vehicle_create(tx, context, op_id, std::move(data));
  });
}

CommandResult<store::Vehicle> run_update_vehicle(AppState& state, const Identifier& op_id, const Identifier& id,
                                                 std::uint64_t version, store::VehicleData data) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return core::vehicle_update(tx, context, op_id, id, version, std::move(data));
  });
}

CommandResult<store::Vehicle> run_set_vehicle_archived(AppState& state, const Identifier& op_id, const Identifier& id,
                                                       std::uint64_t version, bool archived) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return core::vehicle_set_archived(tx, context, op_id, id, version, archived);
  });
}

CommandResult<store::Vehicle> create_vehicle(AppState& state, std::string_view op_id, store::VehicleData data) {
  const Identifier op = TRY(parse_id(op_id));
  return run_create_vehicle(state, op, std::move(data));
}

CommandResult<store::Vehicle> update_vehicle(AppState& state, std::string_view op_id, std::string_view id,
                                             std::uint64_t version, store::VehicleData data) {
  const Identifier op = TRY(parse_id(op_id));
  const Identifier vehicle = TRY(parse_id(id));
  return run_update_vehicle(state, op, vehicle, version, std::move(data));
}

CommandResult<store::Vehicle> set_vehicle_archived(AppState& state, std::string_view op_id, std::string_view id,
                                                   std::uint64_t version, bool archived) {
  const Identifier op = TRY(parse_id(op_id));
  const Identifier vehicle = TRY(parse_id(id));
  return run_set_vehicle_archived(state, op, vehicle, version, archived);
}

std::string vehicle_text(const store::Vehicle& vehicle) { return core::vehicle_to_json_text(vehicle); }

std::string vehicle_list_text(const std::vector<core::VehicleListItem>& items) {
  OrderedJson list = OrderedJson::array();
  for (const auto& item : items) list.push_back(core::vehicle_list_item_json(item));
  return to_compact_text(list);
}

std::string vehicle_detail_text(const VehicleDetail& detail) {
  OrderedJson json = OrderedJson(detail.vehicle);
  json["customer_name"] = detail.customer_name;
  OrderedJson jobs = OrderedJson::array();
  for (const auto& item : detail.jobs) jobs.push_back(core::job_list_item_json(item));
  json["jobs"] = std::move(jobs);
  return to_compact_text(json);
}

}  // namespace korvanta::desktop
