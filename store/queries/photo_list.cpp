/*
 * Lists a job's photos through list_job_records, which picks one of two statements by
 * `include_archived`.
 */
#include "store/queries/photo_list.hpp"

#include "store/queries/job_records.hpp"

namespace korvanta::store {

Result<std::vector<Attachment>> store_list_attachments(Connection connection, const Identifier& organization_id,
                                                       const Identifier& job_id, bool include_archived) {
  // Both queries have the same type, so swapping them would compile and reverse the archived
  // filter.
  return list_job_records<Attachment>(connection, ListQuery::job_photos, ListQuery::job_photos_with_archived,
                                      organization_id, job_id, include_archived);
}

}  // namespace korvanta::store
