// The commands on customers, vehicles and employees: the typed command functions, which parse the
// identifiers among their arguments ("invalid_id", the operation id first) and call their body;
// the bodies on the frame of body_frame.hpp; and the JSON text of each answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/identifier.hpp"
#include "core/job_list.hpp"
#include "core/vehicle_record.hpp"
#include "desktop/app_state.hpp"
#include "desktop/commands/body_frame.hpp"
#include "store/records/customer.hpp"
#include "store/records/employee.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"

namespace korvanta::desktop {

// ---- Customers ------------------------------------------------------------------------------

// The customer, its active vehicles (by registration number, then make) and all of its jobs,
// archived ones too (highest job number first).
struct CustomerDetail {
  store::Customer customer;
  std::vector<store::Vehicle> vehicles;
  std::vector<store::Job> jobs;
};

// A search of white space only is no search.
CommandResult<std::vector<store::Customer>> list_customers(AppState& state, const std::optional<std::string>& search,
                                                           bool include_archived);
CommandResult<CustomerDetail> run_get_customer(AppState& state, const Identifier& id);
CommandResult<CustomerDetail> get_customer(AppState& state, std::string_view id);

CommandResult<store::Customer> run_create_customer(AppState& state, const Identifier& op_id, store::CustomerData data);
CommandResult<store::Customer> run_update_customer(AppState& state, const Identifier& op_id, const Identifier& id,
                                                   std::uint64_t version, store::CustomerData data);
CommandResult<store::Customer> run_set_customer_archived(AppState& state, const Identifier& op_id,
                                                         const Identifier& id, std::uint64_t version, bool archived);
CommandResult<store::Customer> create_customer(AppState& state, std::string_view op_id, store::CustomerData data);
CommandResult<store::Customer> update_customer(AppState& state, std::string_view op_id, std::string_view id,
                                               std::uint64_t version, store::CustomerData data);
CommandResult<store::Customer> set_customer_archived(AppState& state, std::string_view op_id, std::string_view id,
                                                     std::uint64_t version, bool archived);

std::string customer_text(const store::Customer& customer);
std::string customer_list_text(const std::vector<store::Customer>& customers);
// {customer, vehicles, jobs}: the record texts of the three.
std::string customer_detail_text(const CustomerDetail& detail);

// ---- Vehicles -------------------------------------------------------------------------------

// The vehicle with its customer's name and its jobs, newest job number first.
struct VehicleDetail {
  store::Vehicle vehicle;
  std::optional<std::string> customer_name;
  std::vector<core::JobListItem> jobs;
};

// Active vehicles only; of one customer when given.
CommandResult<std::vector<core::VehicleListItem>> run_list_vehicles(AppState& state,
                                                                    const std::optional<Identifier>& customer_id,
                                                                    const std::optional<std::string>& search);
CommandResult<std::vector<core::VehicleListItem>> list_vehicles(AppState& state,
                                                                const std::optional<std::string>& customer_id,
                                                                const std::optional<std::string>& search);
CommandResult<VehicleDetail> run_get_vehicle(AppState& state, const Identifier& id);
CommandResult<VehicleDetail> get_vehicle(AppState& state, std::string_view id);

// The display name of the customer, none without a customer id or without its row.
Result<std::optional<std::string>> vehicle_customer_name(store::Store& store, const Identifier& organization_id,
                                                         const std::optional<Identifier>& customer_id);

CommandResult<store::Vehicle> run_create_vehicle(AppState& state, const Identifier& op_id, store::VehicleData data);
CommandResult<store::Vehicle> run_update_vehicle(AppState& state, const Identifier& op_id, const Identifier& id,
                                                 std::uint64_t version, store::VehicleData data);
CommandResult<store::Vehicle> run_set_vehicle_archived(AppState& state, const Identifier& op_id, const Identifier& id,
                                                       std::uint64_t version, bool archived);
CommandResult<store::Vehicle> create_vehicle(AppState& state, std::string_view op_id, store::VehicleData data);
CommandResult<store::Vehicle> update_vehicle(AppState& state, std::string_view op_id, std::string_view id,
                                             std::uint64_t version, store::VehicleData data);
CommandResult<store::Vehicle> set_vehicle_archived(AppState& state, std::string_view op_id, std::string_view id,
                                                   std::uint64_t version, bool archived);

std::string vehicle_text(const store::Vehicle& vehicle);
std::string vehicle_list_text(const std::vector<core::VehicleListItem>& items);
// The vehicle's keys, customer_name, jobs.
std::string vehicle_detail_text(const VehicleDetail& detail);

// ---- Employees ------------------------------------------------------------------------------

CommandResult<std::vector<store::Employee>> list_employees(AppState& state, const std::optional<std::string>& search,
                                                           bool include_archived);

CommandResult<store::Employee> run_create_employee(AppState& state, const Identifier& op_id, store::EmployeeData data);
CommandResult<store::Employee> run_update_employee(AppState& state, const Identifier& op_id, const Identifier& id,
                                                   std::uint64_t version, store::EmployeeData data);
CommandResult<store::Employee> run_set_employee_archived(AppState& state, const Identifier& op_id,
                                                         const Identifier& id, std::uint64_t version, bool archived);
CommandResult<store::Employee> create_employee(AppState& state, std::string_view op_id, store::EmployeeData data);
CommandResult<store::Employee> update_employee(AppState& state, std::string_view op_id, std::string_view id,
                                               std::uint64_t version, store::EmployeeData data);
CommandResult<store::Employee> set_employee_archived(AppState& state, std::string_view op_id, std::string_view id,
                                                     std::uint64_t version, bool archived);

std::string employee_text(const store::Employee& employee);
std::string employee_list_text(const std::vector<store::Employee>& employees);

}  // namespace korvanta::desktop
