// What is done to a job's data outside the database: normalisation and validation, the making of a
// new record, and the JSON forms a job travels in. The case details are flattened into every form:
// their keys stand beside the job's own.
//
//   form                          writer / reader                 key order
//   `data` argument               read_job_data                   object only (any order)
//   canonical data value          job_data_to_json                sorted
//   record text (results, log)    write_job_json / encode_job     declared: id, organization_id,
//                                 parse_job                         job_number, status, completed_at,
//                                                                   the 16 data keys, the metadata
//   change payload                job_to_json                     sorted
#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/json.hpp"
#include "store/records/job.hpp"
#include "store/workspace.hpp"

namespace korvanta::store {

// The record text, as nlohmann converts a Job (the operation frame stores results this way).
void to_json(OrderedJson& json, const Job& job);

}  // namespace korvanta::store

namespace korvanta {

// The record text; keys in any order, unknown keys ignored.
template <>
struct JsonRead<store::Job> {
  static JsonResult<store::Job> read(JsonReader& in);
};

}  // namespace korvanta

namespace korvanta::core {

// Trims the eight texts, then runs every rule; all failures of one call come back at once, in a
// fixed order, with the plain key as field.
Result<store::JobData> validate_job_data(store::JobData data);

// A job in `anfrage` at version 1, made at the context's instant by its actor. The id is drawn
// before the data is validated; a failure drops it.
Result<store::Job> new_job(const store::OperationContext& context, std::string job_number, store::JobData data);

// The `data` argument of create_job and update_job_details: an object with the job's and the case
// details' keys (unknown keys ignored), taken exactly as sent; `customer_id` required.
JsonResult<store::JobData> read_job_data(JsonReader& in);

// All sixteen data keys, absent values null, texts as received.
Json job_data_to_json(const store::JobData& data);

// The 27 keys in declared order, as an object still open for more members (the list item adds its
// own after them).
OrderedJson job_record_json(const store::Job& job);
std::string write_job_json(const store::Job& job);
Result<std::string> encode_job(const store::Job& job);
Result<store::Job> parse_job(std::string_view text);
Json job_to_json(const store::Job& job);

}  // namespace korvanta::core
