// The steps the write actions of customers, vehicles and employees (and the archiving of photos)
// share, written once over the record type. Each action runs under the operation frame
// (run_action); what differs between the entities is supplied by their `MasterRecordTraits` and by
// the action's own check:
//
//   create        [check the data] -> validate -> a new record at version 1 -> insert -> "created"
//   update        load -> version -> not archived -> [check] -> validate -> next version -> "updated"
//   set_archived  load -> version -> [check, archiving only] -> next version -> "archived"/"restored"
//
// The version test comes before the archive test, and both before validation, so a stale request
// for an archived record with invalid data is a conflict. The canonical request holds the inputs
// as received, before any normalisation.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json_value.hpp"
#include "base/record_meta.hpp"
#include "core/services/change_record.hpp"
#include "core/services/helpers.hpp"
#include "core/services/operation_frame.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/record_row.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

// Specialised per record type, with:
//   EntityType type;
//   std::string_view create_action, update_action, archive_action, archived_rule;
//   validate(Data) -> Result<Data> (normalises, then checks)
//   optionally change_details(const R&) -> Json, the details of its change records (none without)
// A record that uses only some of the steps (a photo is archived like the master data) gives only
// what those steps use.
// The rows, the entity name of NotFound and Conflict and the canonical data value come from the
// record's field list (store/records/field_table.hpp).
template <class R>
struct MasterRecordTraits;

// No check beyond the common steps.
struct NoCheck {
  template <class... Args>
  Result<void> operator()(const Args&...) const {
    return {};
  }
};

namespace master_record_detail {

// The details of a record's change records: the traits' `change_details(record)` where it has
// one, else none.
template <class R>
Json change_details(const R& record) {
  if constexpr (requires { MasterRecordTraits<R>::change_details(record); }) {
    return MasterRecordTraits<R>::change_details(record);
  } else {
    return nullptr;
  }
}

template <class R>
Result<R> write_update(ActionScope& scope, R record, ChangeAction action) {
  using T = MasterRecordTraits<R>;
  TRY(store::update_row(scope.tx(), record));
  TRY(scope.record(record_entity_change(T::type, record, action, change_details(record))));
  return record;
}

}  // namespace master_record_detail

// `check(scope, data)` runs before the data is validated.
template <class R, class Check = NoCheck>
Result<R> create_master_record(store::Transaction& tx, const store::OperationContext& context,
                               const Identifier& operation_id, store::DataOf<R> data, Check check = {}) {
  using T = MasterRecordTraits<R>;
  const Json request = {{"data", store::data_value<R>(data)}};
  return run_action(tx, context, operation_id, T::create_action, request, [&](ActionScope& scope) -> Result<R> {
    TRY(check(scope, data));
    R record{.id = new_id(),
             .organization_id = scope.context().organization_id,
             .data = TRY(T::validate(std::move(data))),
             .meta = new_record_meta(scope.context().at, scope.context().actor_id)};
    TRY(store::insert_row(scope.tx(), record));
    TRY(scope.record(
        record_entity_change(T::type, record, ChangeAction::created, master_record_detail::change_details(record))));
    return record;
  });
}

// The new data replaces every editable field; `check(scope, stored, data)` runs after the archive
// test and before validation.
template <class R, class Check = NoCheck>
Result<R> update_master_record(store::Transaction& tx, const store::OperationContext& context,
                               const Identifier& operation_id, const Identifier& id, std::uint64_t expected_version,
                               store::DataOf<R> data, Check check = {}) {
  using T = MasterRecordTraits<R>;
  const Json request = {
      {"id", uuid_string(id)}, {"expected_version", expected_version}, {"data", store::data_value<R>(data)}};
  return run_action(tx, context, operation_id, T::update_action, request, [&](ActionScope& scope) -> Result<R> {
    R stored = TRY(load_at_version<R>(scope.tx(), scope.context(), id, expected_version));
    if (stored.meta.archived_at) return std::unexpected(CoreError::rule(T::archived_rule));
    TRY(check(scope, std::as_const(stored), std::as_const(data)));
    stored.data = TRY(T::validate(std::move(data)));
    stored.meta.archived_at.reset();
    return master_record_detail::write_update(scope, next_version(std::move(stored), scope.context()),
                                              ChangeAction::updated);
  });
}

// Archives (`archived_at` = the operation's instant) or restores, whatever the current state; the
// data is not validated again. `check(scope, stored)` runs only when archiving.
template <class R, class Check = NoCheck>
Result<R> set_master_record_archived(store::Transaction& tx, const store::OperationContext& context,
                                     const Identifier& operation_id, const Identifier& id,
                                     std::uint64_t expected_version, bool archived, Check check = {}) {
  using T = MasterRecordTraits<R>;
  const Json request = {{"id", uuid_string(id)}, {"expected_version", expected_version}, {"archived", archived}};
  return run_action(tx, context, operation_id, T::archive_action, request, [&](ActionScope& scope) -> Result<R> {
    R stored = TRY(load_at_version<R>(scope.tx(), scope.context(), id, expected_version));
    if (archived) TRY(check(scope, std::as_const(stored)));
    R record = next_version(std::move(stored), scope.context());
    record.meta.archived_at = archived ? std::optional<Timestamp>(scope.context().at) : std::nullopt;
    return master_record_detail::write_update(scope, std::move(record),
                                              archived ? ChangeAction::archived : ChangeAction::restored);
  });
}

}  // namespace korvanta::core
