// The sent-mail log of a job, as the e-mail dialog lists it.
#pragma once

#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/email_message.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::store {

// The job's entries, newest first, ties by id ascending. The job is not looked up: an unknown one
// has no entries.
Result<std::vector<EmailMessage>> store_list_sent_emails(Connection connection, const Identifier& organization_id,
                                                         const Identifier& job_id);

}  // namespace korvanta::store
