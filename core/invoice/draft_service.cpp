/*
 * Creates, updates and discards invoice drafts, each as one action run by the operation frame. An
 * action first builds a JSON request from its arguments, then does its work in a callback on the
 * scope's transaction: checks, the row write, and last the change record. Failures leave the
 * callback early through TRY, before later steps run. Update and discard load the stored draft
 * through the same check, which also fixes the version they work on.
 */
#include "core/invoice/draft_service.hpp"

#include <utility>

#include "core/services/change_record.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "store/queries/invoice_drafts.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::invoice {

namespace {

Json data_value(const store::InvoiceDraftData& data) { return store::data_value<store::InvoiceDraft>(data); }

}  // namespace

// Looks the draft up within the context's organization and returns the stored record, so callers
// work on what was read here and need no second read.
Result<store::InvoiceDraft> check_draft_for_issue(store::Transaction& tx, const store::OperationContext& context,
                                                  const Identifier& draft_id, std::uint64_t expected_version) {
  auto found = TRY(store::find_record<store::InvoiceDraft>(tx, context.organization_id, draft_id));
  if (!found) return std::unexpected(not_found_error(kInvoiceDraftEntity, draft_id));
  // Before the version: an issued draft is refused as such, whatever version was expected.
  if (found->status == store::DraftStatus::issued) return std::unexpected(CoreError::rule("draft_already_issued"));
  TRY(check_version(*found, expected_version));
  return std::move(*found);
}

Result<void> check_draft_references(store::Transaction& tx, const store::OperationContext& context,
                                    const store::InvoiceDraftData& data) {
  // The customer comes first, so when both references are bad the customer's error is the one
  // returned.
  TRY(check_customer_not_archived(tx, context, data.customer_id));
  if (data.job_id) {
    const store::Job job = TRY(load_or_not_found<store::Job>(tx, context, *data.job_id));
    // The one job status refused here; jobs in other statuses can be billed.
    if (job.status == store::JobStatus::storniert) return std::unexpected(CoreError::rule("job_cancelled"));
  }
  return {};
}

Result<store::InvoiceDraft> invoice_draft_create(store::Transaction& tx, const store::OperationContext& context,
                                                 const Identifier& operation_id, store::InvoiceDraftData data) {
  // Must be built before the callback, which moves the content away. It holds the content as sent,
  // before trimming and normalising.
  const Json request = {{"data", data_value(data)}};
  return run_action(tx, context, operation_id, kCreateDraftAction, request, [&](ActionScope& scope) -> Result<store::InvoiceDraft> {
    TRY(check_draft_references(scope.tx(), context, data));
    // The content is moved here, so the reference check above has to come first.
    store::InvoiceDraft draft = TRY(new_invoice_draft(context, std::move(data)));
    TRY(store::insert_row(scope.tx(), draft));
    TRY(scope.record(record_entity_change(EntityType::invoice_draft, draft, ChangeAction::created, nullptr)));
    return draft;
  });
}

Result<store::InvoiceDraft> invoice_draft_update(store::Transaction& tx, const store::OperationContext& context,
                                                 const Identifier& operation_id, const Identifier& draft_id,
                                                 std::uint64_t expected_version, store::InvoiceDraftData data) {
  // The expected version is part of the request, so the same edit against another version is a
  // different request.
  const Json request = {
      {"id", uuid_string(draft_id)}, {"expected_version", expected_version}, {"data", data_value(data)}};
  return run_action(tx, context, operation_id, kUpdateDraftAction, request, [&](ActionScope& scope) -> Result<store::InvoiceDraft> {
    store::InvoiceDraft draft = TRY(check_draft_for_issue(scope.tx(), context, draft_id, expected_version));
    // Unchanged references are not looked at again, so a draft whose customer was archived since
    // can still be edited; a change checks the request's customer and job both.
    if (draft.data.customer_id != data.customer_id || draft.data.job_id != data.job_id) {
      TRY(check_draft_references(scope.tx(), context, data));
    }
    // Replaces the stored content as a whole, which is why the comparison of the references stands
    // before it. Validation failing here leaves the row unwritten.
    draft.data = TRY(validate_draft(std::move(data)));
    // The row writer expects the version already raised: a draft read at version 4 is written,
    // recorded and returned as version 5.
    draft = next_version(std::move(draft), context);
    TRY(store::update_row(scope.tx(), draft));
    TRY(scope.record(record_entity_change(EntityType::invoice_draft, draft, ChangeAction::updated, nullptr)));
    return draft;
  });
}

Result<void> invoice_draft_discard(store::Transaction& tx, const store::OperationContext& context,
                                   const Identifier& operation_id, const Identifier& draft_id,
                                   std::uint64_t expected_version) {
  const Json request = {{"id", uuid_string(draft_id)}, {"expected_version", expected_version}};
  return run_action(tx, context, operation_id, kDiscardDraftAction, request, [&](ActionScope& scope) -> Result<void> {
    const store::InvoiceDraft draft = TRY(check_draft_for_issue(scope.tx(), context, draft_id, expected_version));
    // Gets the draft as read, with its version unraised, since the delete applies to an open draft
    // at that version.
    TRY(store::delete_open_draft_row(scope.tx(), draft));
    // Filled in by hand because no raised record exists after a delete. A draft deleted at version
    // 3 is recorded at 4, so the removal follows its last change; the payload carries just the id.
    return scope.record(ChangeRecord{
        .entity_type = EntityType::invoice_draft,
        .entity_id = uuid_string(draft.id),
        .entity_version = draft.meta.version + 1,
        .operation = ChangeOperation::remove,
        .action = ChangeAction::deleted,
        .payload = {{"id", uuid_string(draft.id)}},
        .details = nullptr,
    });
  });
}

}  // namespace korvanta::core::invoice
