#include "base/value.hpp"
#include "store/rows.hpp"
#include "core/job_status.hpp"
