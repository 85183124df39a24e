/*
 * Reads and writes the log of applied operations inside the caller's transaction, so an entry is
 * committed or rolled back together with that transaction's other changes. Identifiers and the
 * timestamp are converted to text on the way in and parsed on the way out.
 */
#include "store/rows/applied_operation.hpp"

#include "store/column.hpp"

namespace korvanta::store {

namespace {

constexpr std::string_view kSelectAppliedOperation =
    "SELECT operation_id, organization_id, command, request_hash, result,\n"
    "actor_id, device_id, applied_at\n"
    "FROM applied_operation WHERE operation_id = ?1";

// The placeholders follow the column list, and the bind calls below rely on these numbers: a
// column added in the middle shifts each later bind.
constexpr std::string_view kInsertAppliedOperation =
    "INSERT INTO applied_operation (operation_id, organization_id, command,\n"
    "request_hash, result, actor_id, device_id, applied_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";

}  // namespace

Result<std::optional<AppliedOperation>> find_applied_operation(Transaction& tx, const Identifier& operation_id) {
  Statement stmt = TRY(tx.prepare(kSelectAppliedOperation));
  TRY(stmt.bind(1, uuid_string(operation_id)));
  // No row is a normal answer: a successful result holding an empty optional, distinct from a
  // failed query.
  if (!TRY(stmt.step())) return std::optional<AppliedOperation>();
  const Row row(stmt);
  // A column that cannot be read ends the lookup with its error, so no partly filled operation is
  // returned.
  return AppliedOperation{
      .operation_id = TRY(id_column(row, "operation_id")),
      .organization_id = TRY(id_column(row, "organization_id")),
      .command = TRY(row.text("command")),
      .request_hash = TRY(row.text("request_hash")),
      .result = TRY(row.text("result")),
      .actor_id = TRY(id_column(row, "actor_id")),
      .device_id = TRY(id_column(row, "device_id")),
      .applied_at = TRY(timestamp_column(row, "applied_at")),
  };
}

Result<void> insert_applied_operation(Transaction& tx, const AppliedOperation& operation) {
  Statement stmt = TRY(tx.prepare(kInsertAppliedOperation));
  TRY(stmt.bind(1, uuid_string(operation.operation_id)));
  TRY(stmt.bind(2, uuid_string(operation.organization_id)));
  TRY(stmt.bind(3, operation.command));
  TRY(stmt.bind(4, operation.request_hash));
  TRY(stmt.bind(5, operation.result));
  TRY(stmt.bind(6, uuid_string(operation.actor_id)));
  TRY(stmt.bind(7, uuid_string(operation.device_id)));
  TRY(stmt.bind(8, fmt_timestamp(operation.applied_at)));
  return stmt.run();
}

}  // namespace korvanta::store
