// The customer commands: the two reads and the three writes.
#include <utility>

#include "core/customer.hpp"
#include "core/customer_record.hpp"
#include "core/job_record.hpp"
#include "core/vehicle_record.hpp"
#include "desktop/arguments.hpp"
#include "desktop/commands/master_data.hpp"
#include "desktop/commands/search_text.hpp"
#include "store/queries/master_data_lists.hpp"
#include "store/rows/customer_row.hpp"

namespace korvanta::desktop {

CommandResult<std::vector<store::Customer>> list_customers(AppState& state, const std::optional<std::string>& search,
                                                           bool include_archived) {
  return run_read_body(state, [&](store::Store& store, const store::OperationContext& context) {
    return store::store_list_customers(store, context.organization_id, effective_search(search), include_archived);
  });
}

CommandResult<CustomerDetail> run_get_customer(AppState& state, const Identifier& id) {
  auto found = run_read_body(
      state, [&](store::Store& store, const store::OperationContext& context) -> Result<std::optional<CustomerDetail>> {
        auto customer = TRY(store::query_customer_by_id(store.connection, context.organization_id, id));
        if (!customer) return std::nullopt;
        auto vehicles = TRY(store::store_list_vehicles(store, context.organization_id, id, std::nullopt));
        auto jobs = TRY(store::store_list_jobs(store, context.organization_id, std::nullopt));
        std::erase_if(jobs, [&](const store::Job& job) { return job.data.customer_id != id; });
        return CustomerDetail{std::move(*customer), std::move(vehicles), std::move(jobs)};
      });
  return found_or_not_found(std::move(found), "customer");
}

CommandResult<CustomerDetail> get_customer(AppState& state, std::string_view id) {
  const Identifier parsed = TRY(parse_id(id));
  return run_get_customer(state, parsed);
}

CommandResult<store::Customer> run_create_customer(AppState& state, const Identifier& op_id, store::CustomerData data) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return core::customer_create(tx, context, op_id, std::move(data));
  });
}

CommandResult<store::Customer> run_update_customer(AppState& state, const Identifier& op_id, const Identifier& id,
                                                   std::uint64_t version, store::CustomerData data) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return core::customer_update(tx, context, op_id, id, version, std::move(data));
  });
}

CommandResult<store::Customer> run_set_customer_archived(AppState& state, const Identifier& op_id,
                                                         const Identifier& id, std::uint64_t version, bool archived) {
  return run_write_body(state, [&](store::Transaction& tx, const store::OperationContext& context) {
    return core::customer_set_archived(tx, context, op_id, id, version, archived);
  });
}

CommandResult<store::Customer> create_customer(AppState& state, std::string_view op_id, store::CustomerData data) {
  const Identifier op = TRY(parse_id(op_id));
  return run_create_customer(state, op, std::move(data));
}

CommandResult<store::Customer> update_customer(AppState& state, std::string_view op_id, std::string_view id,
                                               std::uint64_t version, store::CustomerData data) {
  const Identifier op = TRY(parse_id(op_id));
  const Identifier customer = TRY(parse_id(id));
  return run_update_customer(state, op, customer, version, std::move(data));
}

CommandResult<store::Customer> set_customer_archived(AppState& state, std::string_view op_id, std::string_view id,
                                                     std::uint64_t version, bool archived) {
  const Identifier op = TRY(parse_id(op_id));
  const Identifier customer = TRY(parse_id(id));
  return run_set_customer_archived(state, op, customer, version, archived);
}

std::string customer_text(const store::Customer& customer) { return core::customer_to_json_text(customer); }

std::string customer_list_text(const std::vector<store::Customer>& customers) {
  OrderedJson list = OrderedJson::array();
  for (const auto& customer : customers) list.push_back(OrderedJson(customer));
  return to_compact_text(list);
}

std::string customer_detail_text(const CustomerDetail& detail) {
  OrderedJson vehicles = OrderedJson::array();
  for (const auto& vehicle : detail.vehicles) vehicles.push_back(OrderedJson(vehicle));
  OrderedJson jobs = OrderedJson::array();
  for (const auto& job : detail.jobs) jobs.push_back(core::job_record_json(job));
  OrderedJson json = OrderedJson::object();
  json["customer"] = OrderedJson(detail.customer);
  json["vehicles"] = std::move(vehicles);
  json["jobs"] = std::move(jobs);
  return to_compact_text(json);
}

}  // namespace korvanta::desktop
