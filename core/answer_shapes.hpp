// The shapes of the read models whose answers are written straight into their text, row by row as
// the statements are read (the job, vehicle and document lists, the customer and vehicle
// details): each states its members in the order its writer writes them, a record's own members
// first where the item extends a record. The front end's types are held against these, and the
// command tests hold every answer they get against them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/customer_view.hpp"
#include "core/invoice/document_view.hpp"
#include "core/job_list.hpp"
#include "core/vehicle_view.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

template <>
struct JsonShape<core::JobListItem> {
  static constexpr std::string_view name = "JobListItem";
  static void members(auto& shape) {
    shape.members_of(shape_type<Job>)
        .member("customer_name", shape_type<std::string>)
        .member("vehicle_label", shape_type<std::optional<std::string>>)
        .member("employee_name", shape_type<std::optional<std::string>>)
        .member("allowed_transitions", shape_type<std::vector<JobStatus>>);
  }
};

template <>
struct JsonShape<core::VehicleListItem> {
  static constexpr std::string_view name = "VehicleListItem";
  static void members(auto& shape) {
    shape.members_of(shape_type<Vehicle>).member("customer_name", shape_type<std::optional<std::string>>);
  }
};

template <>
struct JsonShape<core::VehicleView> {
  static constexpr std::string_view name = "VehicleDetail";
  static void members(auto& shape) {
    shape.members_of(shape_type<core::VehicleListItem>).member("jobs", shape_type<std::vector<core::JobListItem>>);
  }
};

template <>
struct JsonShape<core::CustomerView> {
  static constexpr std::string_view name = "CustomerDetail";
  static void members(auto& shape) {
    shape.member("customer", shape_type<Customer>)
        .member("vehicles", shape_type<std::vector<Vehicle>>)
        .member("jobs", shape_type<std::vector<Job>>);
  }
};

template <>
struct JsonShape<core::invoice::DocumentListItem> {
  static constexpr std::string_view name = "DocumentListItem";
  static void members(auto& shape) {
    shape.member("id", shape_type<Identifier>)
        .member("kind", shape_type<store::DocumentKind>)
        .member("document_number", shape_type<std::string>)
        .member("issue_date", shape_type<Date>)
        .member("due_date", shape_type<std::optional<Date>>)
        .member("customer_name", shape_type<std::string>)
        .member("job_number", shape_type<std::optional<std::string>>)
        .member("balance", shape_type<core::invoice::DocumentBalance>)
        .member("reminder_level", shape_type<std::optional<store::ReminderLevel>>);
  }
};

}  // namespace korvanta::store
