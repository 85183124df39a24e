/*
 * Builds change records, stores them, and holds the table of changes that belong to each listed
 * action. entity_change and setting_change put a ChangeRecord together; record_change then writes
 * it as two rows through the caller's transaction, an outbox event with the payload and an audit
 * entry with the details. The table is separate from that path: record_change does not consult it,
 * so a caller that wants a change held against it has to ask through the lookups at the end.
 */
#include "core/services/change_record.hpp"

#include <algorithm>
#include <utility>

#include "store/rows/change_log.hpp"

namespace korvanta::core {

// Both rows carry the same operation id, actor, device and time, which ties them together, while
// each gets a new id of its own. If the outbox insert fails, the audit entry is not attempted.
Result<void> record_change(store::Transaction& tx, const store::OperationContext& context,
                           const Identifier& operation_id, ChangeRecord change) {
  const std::string_view entity_type = entity_type_name(change.entity_type);
  // This row must be built first, since the audit entry below moves the entity id out of the
  // change. The payload version is a fixed 1 and independent of the entity's version.
  TRY(store::insert_outbox_event(tx, store::OutboxEvent{
                                         .event_id = new_id(),
                                         .organization_id = context.organization_id,
                                         .entity_type = entity_type,
                                         .entity_id = change.entity_id,
                                         .operation = change_operation_name(change.operation),
                                         .entity_version = change.entity_version,
                                         .payload_version = 1,
                                         .payload = to_compact_text(change.payload),
                                         .operation_id = operation_id,
                                         .actor_id = context.actor_id,
                                         .device_id = context.device_id,
                                         .created_at = context.at,
                                     }));
  // The audit entry keeps the finer action where the outbox has the operation: a customer archived
  // through entity_change is an upsert there and archived here. The payload is not repeated in
  // this row.
  return store::insert_audit_entry(tx, store::AuditLogEntry{
                                           .id = new_id(),
                                           .organization_id = context.organization_id,
                                           .at = context.at,
                                           .actor_id = context.actor_id,
                                           .device_id = context.device_id,
                                           .operation_id = operation_id,
                                           .entity_type = entity_type,
                                           .entity_id = std::move(change.entity_id),
                                           .entity_version = change.entity_version,
                                           .action = change_action_name(change.action),
                                           .details = to_compact_text(change.details),
                                       });
}

// Takes the payload as a Result so that a caller can pass on a conversion that may fail without
// unpacking it; its error then becomes the error of this call. The operation is upsert whatever
// the action, so a record for a deletion can't be made here.
Result<ChangeRecord> entity_change(EntityType type, const Identifier& id, std::uint64_t version, ChangeAction action,
                                   Result<Json> payload, Json details) {
  if (!payload) return std::unexpected(std::move(payload).error());
  return ChangeRecord{
      .entity_type = type,
      .entity_id = uuid_string(id),
      .entity_version = version,
      .operation = ChangeOperation::upsert,
      .action = action,
      .payload = std::move(*payload),
      .details = std::move(details),
  };
}

// A setting has no UUID, so its key serves as the entity id: for "pdr.work_catalog" both the
// entity id and the payload's "key" hold that text. Details are null, which leaves the new value
// in the outbox payload and out of the audit entry.
ChangeRecord setting_change(std::string_view key, std::uint64_t version, Json value) {
  Json payload = Json::object();
  payload["key"] = std::string(key);
  payload["value"] = std::move(value);
  return ChangeRecord{
      .entity_type = EntityType::setting,
      .entity_id = std::string(key),
      .entity_version = version,
      .operation = ChangeOperation::upsert,
      .action = ChangeAction::updated,
      .payload = std::move(payload),
      .details = nullptr,
  };
}

namespace {

using E = EntityType;
using A = ChangeAction;

// These lists have static storage, so the spans that the lookups hand out stay valid for the whole
// run of the program.
constexpr RecordedChange kCustomerCreated[] = {{E::customer, A::created}};
constexpr RecordedChange kVehicleCreated[] = {{E::vehicle, A::created}};
constexpr RecordedChange kEmployeeCreated[] = {{E::employee, A::created}};
constexpr RecordedChange kJobCreated[] = {{E::job, A::created}};
constexpr RecordedChange kCustomerUpdated[] = {{E::customer, A::updated}};
constexpr RecordedChange kVehicleUpdated[] = {{E::vehicle, A::updated}};
constexpr RecordedChange kEmployeeUpdated[] = {{E::employee, A::updated}};
constexpr RecordedChange kJobUpdated[] = {{E::job, A::updated}};
// One action name covers both directions, so the set_archived lists hold the archived and the
// restored change.
constexpr RecordedChange kCustomerArchived[] = {{E::customer, A::archived}, {E::customer, A::restored}};
constexpr RecordedChange kVehicleArchived[] = {{E::vehicle, A::archived}, {E::vehicle, A::restored}};
constexpr RecordedChange kEmployeeArchived[] = {{E::employee, A::archived}, {E::employee, A::restored}};
constexpr RecordedChange kAttachmentArchived[] = {{E::attachment, A::archived}, {E::attachment, A::restored}};
constexpr RecordedChange kCaseDocumentArchived[] = {{E::case_document, A::archived},
                                                    {E::case_document, A::restored}};
constexpr RecordedChange kJobStatusChanged[] = {{E::job, A::status_changed}};
// Shared by three actions: a draft made directly, from a calculation or as a copy of an invoice is
// recorded alike.
constexpr RecordedChange kDraftCreated[] = {{E::invoice_draft, A::created}};
constexpr RecordedChange kDraftUpdated[] = {{E::invoice_draft, A::updated}};
constexpr RecordedChange kDraftDeleted[] = {{E::invoice_draft, A::deleted}};
constexpr RecordedChange kCalculationSaved[] = {{E::job_calculation, A::saved}};
// The job's status follows an invoice, a cancellation, a payment and a reversal where it moves.
constexpr RecordedChange kInvoiceIssued[] = {
    {E::issued_document, A::issued}, {E::invoice_draft, A::issued}, {E::job, A::status_changed}};
// A cancellation is listed as an issued document too, not under an action of its own. Unlike
// issuing an invoice, it has no draft change.
constexpr RecordedChange kInvoiceCancelled[] = {{E::issued_document, A::issued}, {E::job, A::status_changed}};
constexpr RecordedChange kPaymentRecorded[] = {{E::payment, A::recorded}, {E::job, A::status_changed}};
constexpr RecordedChange kPaymentReversed[] = {{E::payment, A::reversed}, {E::job, A::status_changed}};
// A reminder covers two entities, the case document added and the reminder issued. The job is not
// among them, so a status change is not a listed change of this action.
constexpr RecordedChange kReminderIssued[] = {{E::case_document, A::added}, {E::payment_reminder, A::issued}};
constexpr RecordedChange kPhotoAdded[] = {{E::attachment, A::added}};
constexpr RecordedChange kCaseDocumentAdded[] = {{E::case_document, A::added}};
constexpr RecordedChange kAttachmentUpdated[] = {{E::attachment, A::updated}};
constexpr RecordedChange kEmailSent[] = {{E::email_message, A::sent}};
constexpr RecordedChange kExported[] = {{E::accounting_export, A::exported}};
// Shared by every settings action in the table; the setting that changed is told by the entity id,
// not by the list.
constexpr RecordedChange kSettingUpdated[] = {{E::setting, A::updated}};

// An action name may appear once only, because the lookup stops at the first match and a second
// row would be ignored. The text must equal the name the action runs under, such as
// "attachment.update" in the photo code. An action without a row counts as one that records
// nothing.
constexpr ActionChanges kActionChanges[] = {
    {"customer.create", kCustomerCreated},
    {"vehicle.create", kVehicleCreated},
    {"employee.create", kEmployeeCreated},
    {"job.create", kJobCreated},
    {"customer.update", kCustomerUpdated},
    {"vehicle.update", kVehicleUpdated},
    {"employee.update", kEmployeeUpdated},
    {"job.update_details", kJobUpdated},
    {"customer.set_archived", kCustomerArchived},
    {"vehicle.set_archived", kVehicleArchived},
    {"employee.set_archived", kEmployeeArchived},
    {"attachment.set_archived", kAttachmentArchived},
    {"case_document.set_archived", kCaseDocumentArchived},
    {"job.change_status", kJobStatusChanged},
    {"invoice_draft.create", kDraftCreated},
    {"job_calculation.to_draft", kDraftCreated},
    {"invoice.copy_to_draft", kDraftCreated},
    {"invoice_draft.update", kDraftUpdated},
    {"invoice_draft.discard", kDraftDeleted},
    {"job_calculation.save", kCalculationSaved},
    {"invoice.issue", kInvoiceIssued},
    {"invoice.cancel", kInvoiceCancelled},
    {"payment.record", kPaymentRecorded},
    {"payment.reverse", kPaymentReversed},
    {"payment_reminder.issue", kReminderIssued},
    {"attachment.register_photo", kPhotoAdded},
    {"case_document.register", kCaseDocumentAdded},
    {"attachment.update", kAttachmentUpdated},
    {"email.record_sent", kEmailSent},
    {"accounting_export.csv", kExported},
    {"invoicing_config.update", kSettingUpdated},
    {"pdr_settings.update", kSettingUpdated},
    {"line_templates.update", kSettingUpdated},
    {"email_settings.update", kSettingUpdated},
    {"document_settings.update", kSettingUpdated},
    {"email_templates.update", kSettingUpdated},
    {"reminder_settings.update", kSettingUpdated},
    {"account_mapping.update", kSettingUpdated},
    {"work_catalog.update", kSettingUpdated},
    {"work_catalog.install_starter", kSettingUpdated},
};

}  // namespace

// Gives the whole table in its written order, for callers that need to go through all actions.
std::span<const ActionChanges> action_change_table() { return kActionChanges; }

// Searches from the top and compares the full name, letter case included. An unknown action gives
// an empty span, not an error, so the caller can't tell it from an action with an empty list.
std::span<const RecordedChange> changes_of_action(std::string_view action) {
  const auto* found = std::ranges::find(kActionChanges, action, &ActionChanges::action);
  if (found == std::ranges::end(kActionChanges)) return {};
  return found->changes;
}

// Entity and action must match within one entry. For "invoice.issue", job with status_changed is
// true, but invoice_draft with status_changed is false although both values occur in the list. An
// unknown action gives false because its list is empty.
bool action_records(std::string_view action, EntityType entity, ChangeAction change) {
  return std::ranges::any_of(changes_of_action(action), [&](const RecordedChange& allowed) {
    return allowed.entity == entity && allowed.action == change;
  });
}

}  // namespace korvanta::core
