#include "core/job_list.hpp"

#include <utility>

#include "core/customer_record.hpp"
#include "core/employee_record.hpp"
#include "core/job_calendar.hpp"
#include "core/job_status.hpp"
#include "store/queries/master_data_lists.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {

std::string vehicle_label(const store::VehicleData& vehicle) {
  std::string label = vehicle.make;
  for (const auto* part : {&vehicle.model, &vehicle.registration_number}) {
    if (!*part) continue;
    if (!label.empty()) label += " \u00B7 ";
    label += **part;
  }
  return label;
}

Result<JobListItem> job_list_item(store::Store& store, const Identifier& organization_id, store::Job job) {
  JobListItem item;
  auto customer = TRY(store::find_record<store::Customer>(store.connection, organization_id, job.data.customer_id));
  if (customer) item.customer_name = customer_display_name(customer->data);
  if (job.data.vehicle_id) {
    auto vehicle = TRY(store::find_record<store::Vehicle>(store.connection, organization_id, *job.data.vehicle_id));
    if (vehicle) item.vehicle_label = vehicle_label(vehicle->data);
  }
  if (job.data.assigned_employee_id) {
    auto employee = TRY(store::find_record<store::Employee>(store.connection, organization_id, *job.data.assigned_employee_id));
    if (employee) item.employee_name = employee_display_name(employee->data);
  }
  item.allowed_transitions = allowed_transitions(job.status);
  item.job = std::move(job);
  return item;
}

namespace {

// The first item that fails ends the read: no partial list is answered.
template <class Keep>
Result<std::vector<JobListItem>> items_of(store::Store& store, const Identifier& organization_id,
                                          std::vector<store::Job> jobs, Keep&& keep) {
  std::vector<JobListItem> items;
  for (auto& job : jobs) {
    if (!keep(job)) continue;
    items.push_back(TRY(job_list_item(store, organization_id, std::move(job))));
  }
  return items;
}

}  // namespace

Result<std::vector<JobListItem>> list_job_items(store::Store& store, const Identifier& organization_id,
                                                std::optional<store::JobStatus> status) {
  auto jobs = TRY(store::store_list_jobs(store, organization_id, status));
  return items_of(store, organization_id, std::move(jobs), [](const store::Job&) { return true; });
}

Result<std::optional<JobListItem>> find_job_item(store::Store& store, const Identifier& organization_id,
                                                 const Identifier& job_id) {
  auto job = TRY(store::find_record<store::Job>(store.connection, organization_id, job_id));
  if (!job) return std::optional<JobListItem>();
  return std::optional<JobListItem>(TRY(job_list_item(store, organization_id, std::move(*job))));
}

Result<std::vector<JobListItem>> calendar_job_items(store::Store& store, const Identifier& organization_id, Date from,
                                                    Date to) {
  auto jobs = TRY(store::store_list_jobs(store, organization_id, std::nullopt));
  return items_of(store, organization_id, std::move(jobs), [from, to](const store::Job& job) {
    return job.status != store::JobStatus::storniert && job_in_calendar_range(job, from, to);
  });
}

OrderedJson job_list_item_json(const JobListItem& item) {
  OrderedJson json = OrderedJson(item.job);
  json["customer_name"] = item.customer_name;
  json["vehicle_label"] = item.vehicle_label;
  json["employee_name"] = item.employee_name;
  OrderedJson transitions = OrderedJson::array();
  for (auto status : item.allowed_transitions) transitions.push_back(std::string(store::job_status_key(status)));
  json["allowed_transitions"] = std::move(transitions);
  return json;
}

std::string job_list_item_text(const JobListItem& item) { return to_compact_text(job_list_item_json(item)); }

std::string job_list_text(const std::vector<JobListItem>& items) {
  OrderedJson list = OrderedJson::array();
  for (const auto& item : items) list.push_back(job_list_item_json(item));
  return to_compact_text(list);
}

}  // namespace korvanta::core
