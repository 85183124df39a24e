#include "core/job_list.hpp"

#include <atomic>
#include <functional>
#include <utility>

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
  item.job = std::move(row.job);
  return item;
}

namespace {

using ItemSink = std::function<void(JobListItem&&)>;

// Rows become items as they are read, the calendar's rule narrowing its rows on the way.
Result<void> read_job_items(store::Store& store, const Identifier& organization_id,
                            std::optional<store::JobStatus> status, const ItemSink& take) {
  return store::list_jobs_with_names(store.connection, organization_id, status,
                                     [&](store::JobWithNames&& row) { take(job_list_item(std::move(row))); });
}

Result<void> read_calendar_items(store::Store& store, const Identifier& organization_id, Date from, Date to,
                                 const ItemSink& take) {
  return store::calendar_jobs_with_names(store.connection, organization_id, from, to, [&](store::JobWithNames&& row) {
    if (job_in_calendar_range(row.job, from, to)) take(job_list_item(std::move(row)));
  });
}

// The job list of a workshop with years of jobs runs to megabytes. Each item is written as soon as
// it is read, so the list is never held as items beside its text; and the text starts at the size
// of the last answer of its kind (an eighth more), so it is not copied a dozen times as it grows.
// Untouched room costs no memory but address space.
class AnswerText {
 public:
  Result<std::string> write(const std::function<Result<void>(const ItemSink&)>& read) {
    const std::size_t last = last_size_.load(std::memory_order_relaxed);
    std::string out;
    out.reserve(last + last / 8 + 2);
    out.push_back('[');
    TRY(read([&](JobListItem&& item) {
      if (out.size() > 1) out.push_back(',');
      append_job_list_item(out, item);
    }));
    out.push_back(']');
    last_size_.store(out.size(), std::memory_order_relaxed);
    return out;
  }

 private:
  std::atomic<std::size_t> last_size_{0};
};

AnswerText job_list_answers;
AnswerText calendar_answers;

}  // namespace

Result<std::string> job_list_answer(store::Store& store, const Identifier& organization_id,
                                    std::optional<store::JobStatus> status) {
  return job_list_answers.write(
      [&](const ItemSink& take) { return read_job_items(store, organization_id, status, take); });
}

Result<std::optional<JobListItem>> find_job_item(store::Store& store, const Identifier& organization_id,
                                                 const Identifier& job_id) {
  auto row = TRY(store::find_job_with_names(store.connection, organization_id, job_id));
  if (!row) return std::optional<JobListItem>();
  return std::optional<JobListItem>(job_list_item(std::move(*row)));
}

Result<std::string> calendar_jobs_answer(store::Store& store, const Identifier& organization_id, Date from, Date to) {
  return calendar_answers.write(
      [&](const ItemSink& take) { return read_calendar_items(store, organization_id, from, to, take); });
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

}  // namespace korvanta::core
