// The statements of invoice drafts beyond the whole-record writers and the lookup by id: the one
// delete of the store, and the reads of a draft with the names it is shown with, joined in one
// statement.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/queries/job_items.hpp"
#include "store/records/invoice_draft.hpp"
#include "store/rows/connection.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// Deletes the open draft of this id and organization at exactly this version (`draft` as it was
// read, not raised). No row deleted: Conflict (the version given as expected) or NotFound, as a
// stale update.
Result<void> delete_open_draft_row(Transaction& tx, const InvoiceDraft& draft);

// A draft with the parts of the names it is shown with: its customer's name columns (none when the
// customer's row is not found in the organization) and its job's number (none without a job).
struct DraftWithNames {
  InvoiceDraft draft{};
  std::optional<CustomerName> customer;
  std::optional<std::string> job_number;
};

// The organization's draft of this id in any status; none without such a row.
Result<std::optional<DraftWithNames>> find_draft_with_names(Connection connection, const Identifier& organization_id,
                                                            const Identifier& draft_id);

// The open drafts, the most recently updated first.
Result<std::vector<DraftWithNames>> list_open_drafts_with_names(Connection connection,
                                                                const Identifier& organization_id);

}  // namespace korvanta::store
