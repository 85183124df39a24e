/*
 * Keeps a job's closing status in step with its invoices. sync_job_of skips documents without a
 * job; sync_job_billing_status loads the job, asks billing_target for the status the invoices call
 * for, and writes only on a difference. Balances are read through the scope's transaction, so the
 * caller's own document and payment rows must be written first.
 */
#include "core/invoice/billing_status.hpp"

#include <string>
#include <utility>

#include "core/invoice/balance.hpp"
#include "core/invoice/document_view.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/services/helpers.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/records/job.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::invoice {

namespace {

bool in_closing_status(store::JobStatus status) {
  return status == store::JobStatus::abgeschlossen || status == store::JobStatus::abgerechnet ||
         status == store::JobStatus::bezahlt;
}

// Stops at the first invoice with money open: the rest cannot change the answer.
Result<store::JobStatus> billing_target(ActionScope& scope, const Identifier& job_id) {
  const Identifier& organization = scope.context().organization_id;
  const auto invoices = TRY(store::list_open_invoices_of_job(scope.tx(), organization, job_id));
  // Needs its own exit: with no invoices the loop would not run and the job would come out as
  // bezahlt.
  if (invoices.empty()) return store::JobStatus::abgeschlossen;
  for (const Identifier& id : invoices) {
    const store::IssuedDocument document = TRY(load_or_not_found<store::IssuedDocument>(scope.tx(), scope.context(), id));
    const DocumentBalance balance = TRY(stored_document_balance(scope.tx(), organization, document));
    // An overpaid invoice has a negative outstanding amount and so counts as settled.
    if (balance.outstanding > 0) return store::JobStatus::abgerechnet;
  }
  return store::JobStatus::bezahlt;
}

}  // namespace

Result<void> sync_job_billing_status(ActionScope& scope, const Identifier& job_id) {
  store::Job job = TRY(load_or_not_found<store::Job>(scope.tx(), scope.context(), job_id));
  // A job outside the closing statuses is left alone, whatever its invoices say.
  if (!in_closing_status(job.status)) return {};
  const store::JobStatus target = TRY(billing_target(scope, job_id));
  if (target == job.status) return {};
  // Built before the status is overwritten, or "from" would show the new one.
  Json details = {{"from", std::string(store::job_status_key(job.status))},
                  {"reason", "billing"},
                  {"to", std::string(store::job_status_key(target))}};
  job.status = target;
  // The version moves before the row is written and the change recorded, so both carry the same
  // one.
  job = next_version(std::move(job), scope.context());
  TRY(store::update_row(scope.tx(), job));
  return scope.record(record_entity_change(EntityType::job, job, ChangeAction::status_changed, std::move(details)));
}

Result<void> sync_job_of(ActionScope& scope, const store::IssuedDocument& document) {
  if (!document.job_id) return {};
  return sync_job_billing_status(scope, *document.job_id);
}

}  // namespace korvanta::core::invoice
