/*
 * Computes the request hash, reads and writes the idempotency log, and filters the changes an
 * action may record. run_action asks replayed_result for a stored answer and runs the body only
 * without one; insert_result comes last. One hash serves both the comparison and the inserted row,
 * so a resend can match it.
 */
#include "core/services/operation_frame.hpp"

#include <fmt/format.h>

#include "base/sha256.hpp"

namespace korvanta::core {

std::string request_hash(std::string_view action, const Json& request) {
  std::string hashed(action);
  // The zero byte keeps name and request apart: without it, action "a" with request 12 and action
  // "a1" with request 2 would both hash "a12".
  hashed.push_back('\0');
  hashed += to_compact_text(request);
  return sha256_hex(hashed);
}

store::AppliedOperation operation_result_record(const store::OperationContext& context,
                                                const Identifier& operation_id, std::string_view action,
                                                std::string request_hash, std::string result) {
  return store::AppliedOperation{
      .operation_id = operation_id,
      .organization_id = context.organization_id,
      .command = std::string(action),
      .request_hash = std::move(request_hash),
      .result = std::move(result),
      .actor_id = context.actor_id,
      .device_id = context.device_id,
      .applied_at = context.at,
  };
}

// The text is parsed although there is no value to return, so a stored result that does not read
// as a unit is a serialization error, not a replay. The monostate only gives the reader something
// to return.
Result<void> ActionResultText<void>::read(std::string_view text) {
  auto unit = from_json_text<std::monostate>(text, [](JsonReader& in) -> JsonResult<std::monostate> {
    auto read = in.read_unit();
    if (!read) return std::unexpected(std::move(read).error());
    return std::monostate{};
  });
  if (!unit) return std::unexpected(serialization_error(unit.error()));
  return {};
}

Result<void> ActionScope::record(ChangeRecord change) {
  if (!action_records(action_, change.entity_type, change.action)) {
    return std::unexpected(CoreError::storage(fmt::format("action {} does not record a {} change \"{}\"", action_,
                                                          entity_type_name(change.entity_type),
                                                          change_action_name(change.action))));
  }
  return record_change(*tx_, *context_, *operation_id_, std::move(change));
}

// Takes the result of entity_change or record_entity_change directly; a failed payload returns its
// error before anything is written.
Result<void> ActionScope::record(Result<ChangeRecord> change) {
  if (!change) return std::unexpected(std::move(change).error());
  return record(std::move(*change));
}

namespace frame_detail {

Result<std::optional<std::string>> replayed_result(store::Transaction& tx, const store::OperationContext& context,
                                                   const Identifier& operation_id, std::string_view action,
                                                   const std::string& hash) {
  auto applied = TRY(store::find_applied_operation(tx, operation_id));
  // Empty means the id is unused and the body must run, unlike a stored "null", which is the
  // replay of an action without a value.
  if (!applied) return std::optional<std::string>();
  // The lookup goes by operation id alone, so the organization is compared here too.
  if (applied->command != action || applied->request_hash != hash ||
      applied->organization_id != context.organization_id) {
    return std::unexpected(CoreError::idempotency_mismatch(uuid_string(operation_id)));
  }
  return std::optional<std::string>(std::move(applied->result));
}

Result<void> insert_result(store::Transaction& tx, const store::OperationContext& context,
                           const Identifier& operation_id, std::string_view action, std::string hash,
                           std::string result) {
  return store::insert_applied_operation(
      tx, operation_result_record(context, operation_id, action, std::move(hash), std::move(result)));
}

}  // namespace frame_detail

}  // namespace korvanta::core
