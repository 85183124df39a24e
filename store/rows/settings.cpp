/*
 * Reads and saves an organization's JSON settings, where the version on a row decides whether a
 * save may replace it. write_setting runs either an insert or a version-checked update, then calls
 * read_setting in the same transaction. That one read serves both the success answer and the
 * conflict report.
 */
#include "store/rows/settings.hpp"

#include "base/json.hpp"
#include "base/timestamp.hpp"
#include "store/rows/versioned_row.hpp"

namespace korvanta::store {

Result<std::optional<StoredSetting>> read_setting(Transaction& tx, const Identifier& organization_id,
                                                  std::string_view key) {
  auto stmt = TRY(tx.prepare("SELECT value, version FROM organization_setting WHERE organization_id = ?1 AND key = ?2"));
  TRY(stmt.bind(1, uuid_string(organization_id)));
  TRY(stmt.bind(2, key));
  if (!TRY(stmt.step())) return std::nullopt;
  // The table is STRICT and checks json_valid, so column 0 is text; a negative version cannot be
  // stored (version >= 1).
  auto value = TRY(parse_json(stmt.column_text(0)));
  auto version = stmt.column_int64(1);
  return StoredSetting{std::move(value), static_cast<std::uint64_t>(version < 0 ? 0 : version)};
}

Result<std::uint64_t> write_setting(Transaction& tx, const OperationContext& context, std::string_view key,
                                    const Json& value, std::optional<std::uint64_t> expected_version) {
  auto text = to_compact_text(value);
  auto organization = uuid_string(context.organization_id);
  std::optional<std::int64_t> expected;
  // Converted before anything is prepared, so a version beyond the signed range ends the save with
  // nothing written.
  if (expected_version) expected = TRY(version_column_value(*expected_version));

  // Both texts number their shared parameters alike, so one run of binds serves either. With
  // expected version 3 the row must hold 3 and becomes 4; a first save that finds a row changes
  // nothing instead of failing.
  auto stmt = TRY(tx.prepare(
      expected ? "UPDATE organization_setting SET value = ?3, version = version + 1, updated_at = ?4, "
                 "updated_by = ?5 WHERE organization_id = ?1 AND key = ?2 AND version = ?6"
               : "INSERT INTO organization_setting (organization_id, key, value, version, updated_at, updated_by) "
                 "VALUES (?1, ?2, ?3, 1, ?4, ?5) ON CONFLICT DO NOTHING"));
  TRY(stmt.bind(1, organization));
  TRY(stmt.bind(2, key));
  TRY(stmt.bind(3, text));
  TRY(stmt.bind(4, fmt_timestamp(context.at)));
  TRY(stmt.bind(5, uuid_string(context.actor_id)));
  if (expected) TRY(stmt.bind(6, *expected));
  TRY(stmt.run());
  auto changed = tx.changes();

  auto stored = TRY(read_setting(tx, context.organization_id, key));
  // A first save over a row at version 2 arrives with changed at 0 and is answered with expected
  // 0, current 2.
  if (changed == 1 && stored) return stored->version;
  return std::unexpected(
      CoreError::conflict("setting", std::string(key), expected_version.value_or(0), stored ? stored->version : 0));
}

}  // namespace korvanta::store
