/*
 * Builds the JSON of jobs by two routes. The job list writes each row's columns straight into the
 * answer, while the calendar and the single job go through a JobListItem. Both routes must yield
 * the same bytes for the same job, so a change to the keys, their order or the null rules belongs
 * in both writers. A list's text is closed only after its last row, and a failed read returns its
 * error before that.
 */
#include "core/job_list.hpp"

#include <array>
#include <functional>
#include <utility>

#include "base/json_valid_string.hpp"
#include "core/customer_rules.hpp"
#include "core/employee_rules.hpp"
#include "core/job_calendar.hpp"
#include "core/job_status.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {

JobListItem job_list_item(store::JobWithNames&& row) {
  JobListItem item;
  if (row.customer) item.customer_name = customer_display_name(*row.customer);
  if (row.vehicle) item.vehicle_label = vehicle_label(*row.vehicle);
  if (row.employee) item.employee_name = employee_display_name(*row.employee);
  item.allowed_transitions = allowed_transitions(row.job.status);
  // Moved only after the status has been read for the transitions; from here on row.job must not
  // be used.
  item.job = std::move(row.job);
  return item;
}

namespace {

using ItemSink = std::function<void(JobListItem&&)>;

// Rows become items as they are read, the calendar's rule narrowing its rows on the way.
Result<void> read_calendar_items(store::Store& store, const Identifier& organization_id, Date from, Date to,
                                 const ItemSink& take) {
  return store::calendar_jobs_with_names(store.connection, organization_id, from, to, [&](store::JobWithNames&& row) {
    // The rule reads row.job before the row is moved into an item; a row that fails it is dropped
    // without building any names.
    if (job_in_calendar_range(row.job, from, to)) take(job_list_item(std::move(row)));
  });
}

// Each item is written as soon as it is read, so the list is never held as items beside its text.
LastListSize job_list_sizes;
// Lives across calls, apart from the job list's, so that each of the two answers passes its own to
// ListText.
LastListSize calendar_sizes;

// `,"allowed_transitions":[…]}`, the end of every item of a status, made once per status.
const std::string& item_end(store::JobStatus status) {
  // Built on the first call and indexed by the status's number, so the statuses must count up from
  // 0 in step with kJobStatusKeys. A status with no next one gets `,"allowed_transitions":[]}`.
  static const auto ends = [] {
    std::array<std::string, store::kJobStatusKeys.size()> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      std::string& text = texts[i];
      text = ",\"allowed_transitions\":[";
      bool first = true;
      for (auto next : allowed_transitions(static_cast<store::JobStatus>(i))) {
        if (!first) text.push_back(',');
        first = false;
        append_json(text, next);
      }
      text += "]}";
    }
    return texts;
  }();
  return ends[static_cast<std::size_t>(status)];
}

// The item of one row straight into the text: the bytes of append_job_list_item for the item made of
// the same row, without making it.
store::ColumnResult<void> append_job_item_row(std::string& out, const store::JobItemRow& row) {
  out.push_back('{');
  TRY(row.append_job_members(out));
  // All columns are read before the names are written, but the brace and the job's members are
  // already in the text: after an error, out can hold half an item and must not be used as an
  // answer.
  const auto customer = TRY(row.customer());
  const auto vehicle = TRY(row.vehicle());
  const auto employee = TRY(row.employee());
  const store::JobStatus status = TRY(row.status());
  out += ",\"customer_name\":";
  // A missing customer is written as "", where a missing vehicle or employee is null, matching the
  // plain and the optional strings of JobListItem.
  append_valid_json_string(out, customer ? customer_display_name(*customer) : std::string());
  out += ",\"vehicle_label\":";
  if (vehicle) {
    append_valid_json_string(out, vehicle_label(*vehicle));
  } else {
    out += "null";
  }
  out += ",\"employee_name\":";
  if (employee) {
    append_valid_json_string(out, employee_display_name(*employee));
  } else {
    out += "null";
  }
  out += item_end(status);
  return {};
}

}  // namespace

Result<std::string> job_list_answer(store::Store& store, const Identifier& organization_id,
                                    std::optional<store::JobStatus> status, AnswerPieces* pieces) {
  ListText text(pieces, job_list_sizes);
  TRY(store::list_job_item_rows(store.connection, organization_id, status,
                                [&](const store::JobItemRow& row) -> store::ColumnResult<void> {
                                  return append_job_item_row(text.next_item(), row);
                                }));
  // Finishing consumes the text, so no item may be added afterwards.
  return std::move(text).finish();
}

Result<std::optional<JobListItem>> find_job_item(store::Store& store, const Identifier& organization_id,
                                                 const Identifier& job_id) {
  auto row = TRY(store::find_job_with_names(store.connection, organization_id, job_id));
  // An unknown job is a success holding none, which lets the caller tell it from a failed read.
  if (!row) return std::optional<JobListItem>();
  return std::optional<JobListItem>(job_list_item(std::move(*row)));
}

Result<std::string> calendar_jobs_answer(store::Store& store, const Identifier& organization_id, Date from, Date to) {
  ListText text(nullptr, calendar_sizes);
  TRY(read_calendar_items(store, organization_id, from, to,
                          [&](JobListItem&& item) { append_job_list_item(text.next_item(), item); }));
  return std::move(text).finish();
}

void append_job_list_item(std::string& out, const JobListItem& item) {
  out.push_back('{');
  // Writes the job's members without braces, which is why every key added below starts with its
  // own comma and the object is closed at the end.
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

}  // namespace korvanta::core
