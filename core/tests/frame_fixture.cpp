/*
 * Builds an in-memory SQLite database that frame and helper tests run against, then reads it back
 * for their checks. The constructor opens and migrates the store, then adds the organization whose
 * ids become the default context. Query helpers prepare a statement on that same connection, step
 * it and copy the values out, so results outlive the statement. A query without a row throws in
 * the single-value readers and gives an empty array in the row reader.
 */
#include "core/tests/frame_fixture.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "core/tests/ok.hpp"
#include "store/migrate.hpp"

namespace korvanta::core::testing {

namespace {

store::Database open_migrated() {
  auto db = ok(store::Database::open(":memory:", store::kOpenReadWrite | store::kOpenCreate));
  ok(db.exec("PRAGMA foreign_keys = ON"));
  ok(store::run_migrations(db));
  return db;
}

}  // namespace

FrameDatabase::FrameDatabase() : store_{open_migrated(), std::nullopt} {
  context_ = add_organization("Dellen-Werkstatt");
}

// The instant is fixed, so tests can compare stored timestamps with literal text; the three ids
// are new on each call.
store::OperationContext FrameDatabase::add_organization(std::string_view name) {
  const store::OperationContext context{
      .at = Timestamp::from_millis(1769847300123),  // 2026-01-31T08:15:00.123Z
      .organization_id = new_id(),
      .device_id = new_id(),
      .actor_id = new_id(),
  };
  const std::string at = fmt_timestamp(context.at);
  auto insert = [&](std::string_view sql, std::initializer_list<std::string> values) {
    auto stmt = ok(store_.connection.prepare(sql));
    int index = 1;
    for (const auto& value : values) ok(stmt.bind(index++, value));
    ok(stmt.run());
  };
  // The organization goes in first because the device and actor rows carry its id.
  insert("INSERT INTO organization (id, name, created_at) VALUES (?1, ?2, ?3)",
         {uuid_string(context.organization_id), std::string(name), at});
  insert("INSERT INTO device (id, organization_id, display_name, registered_at) VALUES (?1, ?2, ?3, ?4)",
         {uuid_string(context.device_id), uuid_string(context.organization_id), "Werkbank", at});
  insert(
      "INSERT INTO actor (id, organization_id, kind, display_name, created_at) "
      "VALUES (?1, ?2, 'local_owner', ?3, ?4)",
      {uuid_string(context.actor_id), uuid_string(context.organization_id), std::string(name) + " Inhaber", at});
  return context;
}

// A table name cannot be a bound parameter, so it is joined into the SQL text.
std::int64_t FrameDatabase::count(std::string_view table) {
  return scalar("SELECT count(*) FROM " + std::string(table));
}

std::int64_t FrameDatabase::frame_rows() {
  return count("audit_log") + count("sync_outbox") + count("applied_operation");
}

std::int64_t FrameDatabase::scalar(std::string_view sql) {
  auto stmt = ok(store_.connection.prepare(sql));
  if (!ok(stmt.step())) throw std::runtime_error("no row");
  return stmt.column_int64(0);
}

std::string FrameDatabase::text(std::string_view sql) {
  auto stmt = ok(store_.connection.prepare(sql));
  if (!ok(stmt.step())) throw std::runtime_error("no row");
  return std::string(stmt.column_text(0));
}

// Columns are keyed by name, so two columns of the same name would leave only the later value;
// alias them in joins.
Json FrameDatabase::rows(std::string_view sql) {
  auto stmt = ok(store_.connection.prepare(sql));
  Json rows = Json::array();
  while (ok(stmt.step())) {
    Json row = Json::object();
    for (int column = 0; column < stmt.column_count(); ++column) {
      const std::string name(stmt.column_name(column));
      switch (stmt.column_type(column)) {
        case store::kColumnInteger: row[name] = stmt.column_int64(column); break;
        case store::kColumnText: row[name] = std::string(stmt.column_text(column)); break;
        case store::kColumnNull: row[name] = nullptr; break;
        default: throw std::runtime_error("unexpected column type");
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void FrameDatabase::exec(std::string_view sql) { ok(store_.connection.exec(sql)); }

}  // namespace korvanta::core::testing
