// The small steps the domain services share between their checks and the row functions: loading a
// record by id with one uniform NotFound, comparing the version a request read and raising it for
// the next write, refusing references to archived master data, and saving a setting together with
// its change record.
//
// All of them run inside the caller's transaction and within the organization of its operation
// context. Only the setting saves record a change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "core/services/change_record.hpp"
#include "core/services/operation_frame.hpp"
#include "core/services/versioned_value.hpp"
#include "store/records/customer.hpp"
#include "store/records/employee.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/settings.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

CoreError not_found_error(std::string_view entity, const Identifier& id);

// The record of this id in the context's organization, archived or not (the archive state is the
// caller's business). No row: NotFound with the record's table as entity and the id's text, also
// when the id belongs to another organization.
template <store::FieldRecord R>
Result<R> load_or_not_found(store::Transaction& tx, const store::OperationContext& context, const Identifier& id) {
  auto found = TRY(store::find_record<R>(tx, context.organization_id, id));
  if (!found) return std::unexpected(not_found_error(store::RecordFields<R>::table, id));
  return std::move(*found);
}

// Nothing when the stored record is at the version the request read; otherwise Conflict with the
// record's table as entity, its id, the expected and the stored version.
template <store::FieldRecord R>
Result<void> check_version(const R& stored, std::uint64_t expected_version) {
  if (stored.meta.version == expected_version) return {};
  return std::unexpected(CoreError::conflict(store::RecordFields<R>::table, uuid_string(stored.id), expected_version,
                                             stored.meta.version));
}

// load_or_not_found, then check_version: a missing record is NotFound before any version counts.
template <store::FieldRecord R>
Result<R> load_at_version(store::Transaction& tx, const store::OperationContext& context, const Identifier& id,
                          std::uint64_t expected_version) {
  R stored = TRY(load_or_not_found<R>(tx, context, id));
  TRY(check_version(stored, expected_version));
  return stored;
}

// The record one version up, stamped with the operation's instant and actor; the row writer then
// insists on the stored version still being one less.
template <store::FieldRecord R>
R next_version(R record, const store::OperationContext& context) {
  record.meta.version += 1;
  record.meta.updated_at = context.at;
  record.meta.updated_by = context.actor_id;
  return record;
}

// The references of a job being created or changed, strictly in this order, stopping at the first
// failure: the customer (must exist; archived: "customer_archived"), the vehicle if named
// ("vehicle_archived"), the assigned employee if named ("employee_archived").
Result<void> check_references_not_archived(store::Transaction& tx, const store::OperationContext& context,
                                           const store::JobData& job);

// The customer, refused with "customer_archived" when archived.
Result<store::Customer> check_customer_not_archived(store::Transaction& tx, const store::OperationContext& context,
                                                    const Identifier& customer_id);

CoreError calculation_not_found(const Identifier& id);

// The stored value of a setting read as T (read_json<T>), and the row's version; none without a
// row. A stored value that no longer reads is a Serialization error, never a default.
template <class T>
Result<std::optional<VersionedValue<T>>> load_setting(store::Transaction& tx, const Identifier& organization_id,
                                                      std::string_view key) {
  auto stored = TRY(store::read_setting(tx, organization_id, key));
  if (!stored) return std::nullopt;
  auto value = from_json_value<T>(stored->value);
  if (!value) return std::unexpected(serialization_error(value.error()));
  return VersionedValue<T>{std::move(*value), stored->version};
}

// A file in the file store as the request of its registration names it: {media_type, sha256,
// size_bytes}, a photo's and a document's alike.
template <class File>
Json file_reference_value(const File& file) {
  return {{"media_type", store::key_of(file.media_type)}, {"sha256", file.sha256}, {"size_bytes", file.size_bytes}};
}

// The expected version in a setting update's request: the number, or null when none was sent.
inline Json expected_version_value(std::optional<std::uint64_t> expected_version) {
  return expected_version ? Json(*expected_version) : Json(nullptr);
}

// The steps of every setting update: store the value under the key with the caller's expected
// version unchanged (none asks for the first save), then record setting_change with the new
// version. Answers the new version; a stale or missing expected version is the store's Conflict
// on "setting".
Result<std::uint64_t> save_setting(ActionScope& scope, std::string_view key, const Json& value,
                                   std::optional<std::uint64_t> expected_version);

// Every setting update as one action: its request is the expected version and the value as sent,
// under the member `member`, so that a resend of the same value replays; under the action the sent
// value is checked and its valid form, `valid() -> Result<Json>`, saved under `key`.
template <class Valid>
Result<std::uint64_t> update_setting(store::Transaction& tx, const store::OperationContext& context,
                                     const Identifier& operation_id, std::string_view action,
                                     std::optional<std::uint64_t> expected_version, std::string_view member,
                                     Json sent, std::string_view key, Valid&& valid) {
  Json request = Json::object();
  request["expected_version"] = expected_version_value(expected_version);
  request[std::string(member)] = std::move(sent);
  return run_action(tx, context, operation_id, action, request, [&](ActionScope& scope) -> Result<std::uint64_t> {
    const Json value = TRY(valid());
    return save_setting(scope, key, value, expected_version);
  });
}

}  // namespace korvanta::core
