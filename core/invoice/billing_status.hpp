// The job's closing status follows its invoices: `abgeschlossen` with no invoice left to pay on,
// `abgerechnet` while money is open on one, `bezahlt` once every invoice without a cancellation is
// settled. Issuing, cancelling, recording and reversing a payment call the sync as their last step,
// after their own rows, inside their own operation; it is the only writer of the two billing
// statuses, and it moves only jobs already in one of the three closing ones.
//
//   the job's invoices without a cancellation        target
//   none                                             abgeschlossen
//   at least one, every one with nothing open        bezahlt (overpaid counts as settled)
//   at least one with outstanding > 0                abgerechnet
//
// A target equal to the stored status writes nothing; a move writes the job one version up and
// records "status_changed" with {"from", "reason": "billing", "to"}.
#pragma once

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/services/operation_frame.hpp"

namespace korvanta::core::invoice {

Result<void> sync_job_billing_status(ActionScope& scope, const Identifier& job_id);

// The sync of the job of a document just issued, cancelled or paid on; a document without a job
// moves nothing.
Result<void> sync_job_of(ActionScope& scope, const store::IssuedDocument& document);

}  // namespace korvanta::core::invoice
