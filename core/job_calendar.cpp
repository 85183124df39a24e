#include "core/job_calendar.hpp"

#include "base/timestamp.hpp"

namespace korvanta::core {

namespace {

// The widened ends stop at the first and last representable day (add_days keeps to the range).
bool scheduled_in_range(const store::Job& job, Date from, Date to) {
  if (!job.data.scheduled_start) return false;
  const Date day = timestamp_date(*job.data.scheduled_start);
  return add_days(from, -1) <= day && day <= add_days(to, 1);
}

bool repair_in_range(const store::Job& job, Date from, Date to) {
  const auto& start = job.data.case_details.repair_start;
  const auto& end = job.data.case_details.repair_end;
  if (start && end) return *start <= to && *end >= from;
  if (start) return from <= *start && *start <= to;
  if (end) return from <= *end && *end <= to;
  return false;
}

}  // namespace

bool job_in_calendar_range(const store::Job& job, Date from, Date to) {
  return scheduled_in_range(job, from, to) || repair_in_range(job, from, to);
}

}  // namespace korvanta::core
