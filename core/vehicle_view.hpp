// The vehicle list and the vehicle detail as the pages show them: each vehicle with the display
// name of its customer, and in the detail the vehicle's jobs as the job list shows them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/list_text.hpp"
#include "core/job_list.hpp"
#include "store/records/vehicle.hpp"
#include "store/store.hpp"

namespace korvanta::core {

// One row of the vehicle list: the vehicle and the display name of its customer (none without a
// customer, or when the customer's row is not found).
struct VehicleListItem {
  store::Vehicle vehicle;
  std::optional<std::string> customer_name;
};

// The organization's active vehicles, of one customer when given, matching the search when given;
// by registration number, then make.
Result<std::vector<VehicleListItem>> list_vehicle_items(store::Store& store, const Identifier& organization_id,
                                                        const std::optional<Identifier>& customer_id,
                                                        std::optional<std::string_view> search);

// The same list as the answer's text, each row written straight into it as it is read: the bytes
// write_vehicle_list gives for the items above (handed to `pieces` as it grows, when given).
Result<std::string> vehicle_list_answer(store::Store& store, const Identifier& organization_id,
                                        const std::optional<Identifier>& customer_id,
                                        std::optional<std::string_view> search, AnswerPieces* pieces = nullptr);

// The vehicle with its customer's name and its jobs, highest job number first.
struct VehicleView {
  store::Vehicle vehicle;
  std::optional<std::string> customer_name;
  std::vector<JobListItem> jobs;
};

// None when the organization has no vehicle of this id (archived or not). The caller holds the
// store for the whole read.
Result<std::optional<VehicleView>> vehicle_view(store::Store& store, const Identifier& organization_id,
                                                const Identifier& vehicle_id);

// The vehicle's 18 keys, then customer_name.
void append_vehicle_list_item(std::string& out, const VehicleListItem& item);
std::string write_vehicle_list(const std::vector<VehicleListItem>& items);
// The vehicle's keys, customer_name, jobs.
std::string write_vehicle_view(const VehicleView& view);

}  // namespace korvanta::core
