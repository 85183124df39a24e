// A job's photos as the photo list shows them.
#pragma once

#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/attachment.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::store {

// The photos of the job in the organization, archived ones only when asked, in the order they
// were added (`created_at`, then `id`; the photos of one import share their instant). The job is
// not looked up: an unknown one has no photos.
Result<std::vector<Attachment>> store_list_attachments(Connection connection, const Identifier& organization_id,
                                                       const Identifier& job_id, bool include_archived);

}  // namespace korvanta::store
