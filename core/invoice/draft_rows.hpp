// The rows of `invoice_draft`: the whole-record writers, the delete of an open draft, the reader,
// and the reads of a draft with the names it is shown with (one statement each, joined). The
// writers and the reader are those of the draft's field list; the lines column is compact JSON
// text of the line form.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/invoice/draft.hpp"
#include "store/column.hpp"
#include "store/rows/connection.hpp"
#include "store/rows/record_row.hpp"
#include "store/transaction.hpp"

namespace korvanta::core::invoice {

Result<void> insert_invoice_draft_row(store::Transaction& tx, const InvoiceDraft& draft);
// `draft.meta.version` is already raised by one; never writes created_* or archived_at.
Result<void> update_invoice_draft_row(store::Transaction& tx, const InvoiceDraft& draft);
// The draft as it was read; only an open draft at that version is deleted.
Result<void> delete_invoice_draft_row(store::Transaction& tx, const InvoiceDraft& draft);

// The organization's draft of this id in any status; none when there is no such row.
Result<std::optional<InvoiceDraft>> find_invoice_draft(store::Connection connection, const Identifier& organization_id,
                                                       const Identifier& draft_id);

// A draft as the lists and the detail show it: the record, then its customer's current display
// name ("" without a customer) and its job's number (none without a job).
struct DraftListItem {
  InvoiceDraft draft;
  std::string customer_name;
  std::optional<std::string> job_number;
};

Result<std::optional<DraftListItem>> find_draft_item(store::Connection connection, const Identifier& organization_id,
                                                     const Identifier& draft_id);
// The open drafts, the most recently updated first.
Result<std::vector<DraftListItem>> list_open_draft_items(store::Connection connection, const Identifier& organization_id);

// The draft's keys, then "customer_name" and "job_number".
OrderedJson write_draft_list_item(const DraftListItem& item);

}  // namespace korvanta::core::invoice
