#include "core/job_list.hpp"

#include <utility>

#include "core/customer_record.hpp"
#include "core/employee_record.hpp"
#include "core/job_calendar.hpp"
#include "core/job_status.hpp"

namespace korvanta::core {

JobListItem job_list_item(store::JobWithNames row) {
  JobListItem item;
  if (row.customer) item.customer_name = customer_display_name(*row.customer);
  if (row.vehicle) item.vehicle_label = vehicle_label(*row.vehicle);
  if (row.employee) item.employee_name = employee_display_name(*row.employee);
  item.allowed_transitions = allowed_transitions(row.job.status);
  item.job = std::move(row.job);
  return item;
}

namespace {

std::vector<JobListItem> items_of(std::vector<store::JobWithNames> rows) {
  std::vector<JobListItem> items;
  items.reserve(rows.size());
  for (auto& row : rows) items.push_back(job_list_item(std::move(row)));
  return items;
}

}  // namespace

Result<std::vector<JobListItem>> list_job_items(store::Store& store, const Identifier& organization_id,
                                                std::optional<store::JobStatus> status) {
  return items_of(TRY(store::list_jobs_with_names(store.connection, organization_id, status)));
}

Result<std::optional<JobListItem>> find_job_item(store::Store& store, const Identifier& organization_id,
                                                 const Identifier& job_id) {
  auto row = TRY(store::find_job_with_names(store.connection, organization_id, job_id));
  if (!row) return std::optional<JobListItem>();
  return std::optional<JobListItem>(job_list_item(std::move(*row)));
}

Result<std::vector<JobListItem>> calendar_job_items(store::Store& store, const Identifier& organization_id, Date from,
                                                    Date to) {
  auto rows = TRY(store::calendar_jobs_with_names(store.connection, organization_id, from, to));
  std::erase_if(rows, [&](const store::JobWithNames& row) { return !job_in_calendar_range(row.job, from, to); });
  return items_of(std::move(rows));
}

void append_job_list_item(std::string& out, const JobListItem& item) {
  out.push_back('{');
  store::append_record_members(out, item.job);
  out += ",\"customer_name\":";
  append_json(out, item.customer_name);
  out += ",\"vehicle_label\":";
  append_json(out, item.vehicle_label);
  out += ",\"employee_name\":";
  append_json(out, item.employee_name);
  out += ",\"allowed_transitions\":[";
  bool first = true;
  for (auto status : item.allowed_transitions) {
    if (!first) out.push_back(',');
    first = false;
    append_json(out, status);
  }
  out += "]}";
}

std::string job_list_item_text(const JobListItem& item) {
  std::string out;
  append_job_list_item(out, item);
  return out;
}

std::string job_list_text(const std::vector<JobListItem>& items) {
  return store::json_list_text(items, append_job_list_item);
}

}  // namespace korvanta::core
