/*
 * Gathers a customer with its vehicles and jobs by three reads in turn, then writes them as one
 * JSON object. The caller's hold of the store is what keeps the three reads consistent with each
 * other.
 */
#include "core/customer_view.hpp"

#include <utility>

#include "core/customer_rules.hpp"
#include "store/queries/master_data_lists.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {

Result<std::optional<CustomerView>> customer_view(store::Store& store, const Identifier& organization_id,
                                                  const Identifier& customer_id) {
  auto customer = TRY(store::find_record<store::Customer>(store.connection, organization_id, customer_id));
  // An unknown id is an empty result, not an error, and ends here before either list is read.
  if (!customer) return std::nullopt;
  auto vehicles = TRY(store::store_list_vehicles(store, organization_id, customer_id, std::nullopt));
  auto jobs = TRY(store::store_list_customer_jobs(store, organization_id, customer_id));
  return CustomerView{std::move(*customer), std::move(vehicles), std::move(jobs)};
}

std::string write_customer_view(const CustomerView& view) {
  // The key literals carry the commas and colons, so a new member needs its own leading comma.
  std::string out = "{\"customer\":";
  store::append_record_text(out, view.customer);
  out += ",\"vehicles\":";
  out += store::record_list_text(view.vehicles);
  out += ",\"jobs\":";
  out += store::record_list_text(view.jobs);
  out.push_back('}');
  return out;
}

}  // namespace korvanta::core
