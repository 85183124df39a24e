// A change of one entity, as every write action reports it, and `record_change`, which turns it
// into the outbox event and the audit entry of the change inside the action's transaction.
//
// What must stay true:
//   1. The outbox event is written before the audit entry, and its identifier is made first, so
//      it sorts below the entry's; an entry is never written after a failed event.
//   2. Every change of one operation carries that operation's id, actor, device and instant (the
//      operation context's), never the time of the insert.
//   3. Payloads and details are sorted JSON values written compactly. A payload that cannot be
//      produced fails the action: outbox events are immutable, so an event written without its
//      entity's state could never be repaired and the change would be lost to synchronisation.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/enum_table.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

// The order is the tag; do not reorder.
enum class EntityType : std::uint8_t {
  customer,
  vehicle,
  job,
  setting,
  invoice_draft,
  issued_document,
  payment,
  accounting_export,
  job_calculation,
  attachment,
  case_document,
  email_message,
  employee,
  payment_reminder,
};

inline constexpr auto kEntityTypeNames = key_table<EntityType>(
    "customer", "vehicle", "job", "setting", "invoice_draft", "issued_document", "payment",
    "accounting_export", "job_calculation", "attachment", "case_document", "email_message",
    "employee", "payment_reminder");

constexpr std::string_view entity_type_name(EntityType type) {
  return kEntityTypeNames[static_cast<std::size_t>(type)];
}

// `remove` is written "delete"; only the discard of an open draft removes an entity.
enum class ChangeOperation : std::uint8_t { upsert, remove };

constexpr std::string_view change_operation_name(ChangeOperation operation) {
  return operation == ChangeOperation::upsert ? "upsert" : "delete";
}

// The closed list of what can happen to an entity.
enum class ChangeAction : std::uint8_t {
  created,
  updated,
  archived,
  restored,
  added,
  saved,
  issued,
  recorded,
  reversed,
  exported,
  status_changed,
  deleted,
  sent,
};

inline constexpr auto kChangeActionNames = key_table<ChangeAction>(
    "created",  "updated",  "archived", "restored",       "added",   "saved", "issued",
    "recorded", "reversed", "exported", "status_changed", "deleted", "sent");

constexpr std::string_view change_action_name(ChangeAction action) {
  return kChangeActionNames[static_cast<std::size_t>(action)];
}

struct ChangeRecord {
  EntityType entity_type = EntityType::customer;
  std::string entity_id;  // the identifier's text; a setting's key
  std::uint64_t entity_version = 0;
  ChangeOperation operation = ChangeOperation::upsert;
  ChangeAction action = ChangeAction::created;
  Json payload;  // the entity after the change
  Json details;  // null when the action adds nothing
};

// Writes the outbox event, then the audit entry. Errors of either insert are returned as they
// are; the caller's transaction is then rolled back by its runner.
Result<void> record_change(store::Transaction& tx, const store::OperationContext& context,
                           const Identifier& operation_id, ChangeRecord change);

// The upsert of an entity: its identifier's text, its version after the change and its JSON
// value. A payload that could not be made fails the change with that error.
Result<ChangeRecord> entity_change(EntityType type, const Identifier& id, std::uint64_t version, ChangeAction action,
                                   Result<Json> payload, Json details);

// The sorted JSON value of anything nlohmann can convert (records write themselves through their
// `to_json`). A conversion that throws is a serialization error.
template <class T>
Result<Json> json_value_of(const T& value) {
  try {
    return Json(OrderedJson(value));
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(CoreError::serialization(error.what()));
  }
}

// The change of a versioned record (`id` and `meta.version`) as its JSON form.
template <class Record>
Result<ChangeRecord> record_entity_change(EntityType type, const Record& record, ChangeAction action, Json details) {
  return entity_change(type, record.id, record.meta.version, action, json_value_of(record), std::move(details));
}

// The change of a setting after it was stored: entity id the key, the setting's new version,
// payload {"key": key, "value": the stored value}, action "updated", no details.
ChangeRecord setting_change(std::string_view key, std::uint64_t version, Json value);

// ---------------------------------------------------------------------------------------------
// Which changes each action records: the complete table of the write actions. An action records
// only the pairs listed for it (several of one pair where it changes several entities of a kind).

struct RecordedChange {
  EntityType entity;
  ChangeAction action;
};

struct ActionChanges {
  std::string_view action;
  std::span<const RecordedChange> changes;
};

std::span<const ActionChanges> action_change_table();

// The pairs of a write action; empty for a name that is not a write action.
std::span<const RecordedChange> changes_of_action(std::string_view action);

// Whether `action` may record this change.
bool action_records(std::string_view action, EntityType entity, ChangeAction change);

}  // namespace korvanta::core
