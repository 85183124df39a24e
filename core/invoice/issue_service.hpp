// Issuing an invoice from an open draft, cancelling an issued invoice by a negating cancellation,
// and copying an issued invoice back into a new draft. Each runs under the operation frame in the
// caller's write transaction, so a failure anywhere leaves nothing behind: no number drawn from a
// series, no row, change record or applied operation.
//
// The order of the checks is fixed, and the document number is drawn only after all of them:
//   issue:  the draft (missing, issued, version), configuration, issue date, lines and service
//           date, the calculation, a positive total, the customer, its address, the VAT id for
//           reverse charge, the job (completed) and its vehicle; then the number.
//   cancel: the document (missing, not an invoice, already cancelled), its payments, the reason,
//           the issue date, not before the invoice, the configuration, the negation; then the number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "core/invoice/draft_rules.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/services/change_record.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::invoice {

inline constexpr std::string_view kIssueInvoiceAction = "invoice.issue";
inline constexpr std::string_view kCancelInvoiceAction = "invoice.cancel";
inline constexpr std::string_view kCopyToDraftAction = "invoice.copy_to_draft";

// The issue date lies within yesterday..tomorrow of the instant's UTC date, else the rule
// "issue_date_not_today".
Result<void> check_issue_date(Timestamp at, Date issue_date);

// The stored document of a snapshot: a new id, the snapshot's kind and number, the hash of its
// canonical text, issued at the context's instant by its actor on its device. `draft_id` and
// `corrects_document_id` are left to the caller.
Result<store::IssuedDocument> build_document_snapshot(const store::OperationContext& context, store::DocumentSnapshot snapshot,
                                                      const Identifier& customer_id, std::optional<Identifier> job_id);

// The "issued" change of a new document, details {corrects, document_number, gross, kind}.
Result<ChangeRecord> issued_document_change(const store::IssuedDocument& document);

Result<store::IssuedDocument> invoice_issue(store::Transaction& tx, const store::OperationContext& context,
                                            const Identifier& operation_id, const Identifier& draft_id,
                                            std::uint64_t expected_version, Date issue_date);

// `reason` as received: the request covers it untrimmed, the snapshot keeps it trimmed.
Result<store::IssuedDocument> invoice_cancel(store::Transaction& tx, const store::OperationContext& context,
                                             const Identifier& operation_id, const Identifier& document_id, Date issue_date,
                                             std::string reason);

Result<store::InvoiceDraft> invoice_copy_to_draft(store::Transaction& tx, const store::OperationContext& context,
                                                  const Identifier& operation_id, const Identifier& document_id);

}  // namespace korvanta::core::invoice
