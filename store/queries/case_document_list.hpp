// The lookups of case documents beyond the record by id.
#pragma once

#include <optional>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/records/case_document.hpp"
#include "store/rows/connection.hpp"

namespace korvanta::store {

// The job's documents, newest first (equal instants by id); archived ones only when asked. The
// job is not looked up: an unknown one has no documents.
Result<std::vector<CaseDocument>> store_list_case_documents(Connection connection, const Identifier& organization_id,
                                                            const Identifier& job_id, bool include_archived);

// The PDF of an issued invoice or cancellation: its record of kind invoice or cancellation. A
// reminder letter names the same issued document and is never this one.
Result<std::optional<CaseDocument>> store_find_issued_document_pdf(Connection connection,
                                                                   const Identifier& organization_id,
                                                                   const Identifier& issued_document_id);

}  // namespace korvanta::store
