// Which jobs the calendar shows for a period of days. A job is shown when its planned start falls
// on a day of the period widened by one day on each side (the UTC date of the instant), or when its
// repair days meet the period itself. Cancelled jobs are left out by the caller.
#pragma once

#include "base/date.hpp"
#include "store/records/job.hpp"

namespace korvanta::core {

// `from` after `to` is no error; the tests then simply match less.
bool job_in_calendar_range(const store::Job& job, Date from, Date to);

}  // namespace korvanta::core
