// The three actions on drafts written by hand, and the two checks that issuing and copying share.
// Each action runs under the operation frame, in this fixed order of checks: idempotency; the
// draft (missing, then issued, then its version); the references (always on create, on update only
// when the customer or the job changes); validation; then the writes. A failure leaves nothing.
#pragma once

#include <cstdint>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/invoice/draft_rules.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core::invoice {

inline constexpr std::string_view kCreateDraftAction = "invoice_draft.create";
inline constexpr std::string_view kUpdateDraftAction = "invoice_draft.update";
inline constexpr std::string_view kDiscardDraftAction = "invoice_draft.discard";

// The stored draft, when it exists, is open and stands at the expected version.
Result<store::InvoiceDraft> check_draft_for_issue(store::Transaction& tx, const store::OperationContext& context,
                                                  const Identifier& draft_id, std::uint64_t expected_version);

// The customer exists and is not archived; a named job exists and is not cancelled. The job need
// not belong to the customer: an invoice may go to an insurer or a dealer.
Result<void> check_draft_references(store::Transaction& tx, const store::OperationContext& context,
                                    const store::InvoiceDraftData& data);

Result<store::InvoiceDraft> invoice_draft_create(store::Transaction& tx, const store::OperationContext& context,
                                                 const Identifier& operation_id, store::InvoiceDraftData data);
Result<store::InvoiceDraft> invoice_draft_update(store::Transaction& tx, const store::OperationContext& context,
                                                 const Identifier& operation_id, const Identifier& draft_id,
                                                 std::uint64_t expected_version, store::InvoiceDraftData data);
// Deletes the open draft; its outbox event is a delete at the version it would have had next.
Result<void> invoice_draft_discard(store::Transaction& tx, const store::OperationContext& context,
                                   const Identifier& operation_id, const Identifier& draft_id,
                                   std::uint64_t expected_version);

}  // namespace korvanta::core::invoice
