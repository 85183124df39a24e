// How jobs are shown: the list item (a job with the names of its customer, vehicle and employee and
// the statuses it may move to next) and the three reads that answer such items: the job list, one
// job, and the calendar. Each is one statement with its joins (store/queries/job_items.hpp), on
// the store's connection directly, without a transaction; the caller holds the store for the
// whole read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/list_text.hpp"
#include "store/records/job.hpp"
#include "store/queries/job_items.hpp"
#include "store/records/vehicle.hpp"
#include "store/store.hpp"

namespace korvanta::core {

struct JobListItem {
  store::Job job;
  // Empty when the customer's row is not found in the organization.
  std::string customer_name;
  // None without a vehicle, or when its row is not found.
  std::optional<std::string> vehicle_label;
  // None without an assigned employee, or when the row is not found.
  std::optional<std::string> employee_name;
  std::vector<store::JobStatus> allowed_transitions;
};

// Make, model and registration number, those present, joined by " · ". Of a vehicle's data or of
// the joined name columns (store::VehicleName, or its views).
template <class Name>
std::string vehicle_label(const Name& vehicle) {
  std::string label(vehicle.make);
  for (const auto* part : {&vehicle.model, &vehicle.registration_number}) {
    if (!*part) continue;
    if (!label.empty()) label += " \u00B7 ";
    label += **part;
  }
  return label;
}

JobListItem job_list_item(store::JobWithNames&& row);

// Every job of the organization (of one status when given), highest job number first, as the
// answer's text: the items' array, written as the rows are read (and handed to `pieces` as it
// grows, when given).
Result<std::string> job_list_answer(store::Store& store, const Identifier& organization_id,
                                    std::optional<store::JobStatus> status, AnswerPieces* pieces = nullptr);

// None when the organization has no job of this id.
Result<std::optional<JobListItem>> find_job_item(store::Store& store, const Identifier& organization_id,
                                                 const Identifier& job_id);

// The jobs the calendar shows for the period, cancelled ones never, in the order of the job list.
Result<std::string> calendar_jobs_answer(store::Store& store, const Identifier& organization_id, Date from, Date to);

// The job's 27 keys, then customer_name, vehicle_label, employee_name, allowed_transitions. Written
// straight into the text: the job list is the longest answer there is.
void append_job_list_item(std::string& out, const JobListItem& item);
std::string job_list_item_text(const JobListItem& item);

}  // namespace korvanta::core

namespace korvanta {
// An item inside another answer is written by the same writer.
template <>
struct JsonText<core::JobListItem> {
  static void append(std::string& out, const core::JobListItem& item) { core::append_job_list_item(out, item); }
};
}  // namespace korvanta
