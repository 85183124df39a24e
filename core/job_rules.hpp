// What is done to a job's data outside the database: normalisation and validation and the making
// of a new record. Its JSON forms come from its field list (store/records/job.hpp, record_json.hpp):
// the case details stand beside the job's own keys in every form.
#pragma once

#include <string>

#include "base/error.hpp"
#include "store/records/job.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

// Trims the eight texts, then runs every rule; all failures of one call come back at once, in a
// fixed order, with the plain key as field.
Result<store::JobData> validate_job_data(store::JobData data);

// A job in `anfrage` at version 1, made at the context's instant by its actor. The id is drawn
// before the data is validated; a failure drops it.
Result<store::Job> new_job(const store::OperationContext& context, std::string job_number, store::JobData data);

}  // namespace korvanta::core
