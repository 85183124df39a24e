// A fresh database file with the real schema and two organizations, each with its owner, for the
// tests of the row writers, readers and lists.
#pragma once

#include <sqlite3.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/identifier.hpp"
#include "base/identifier_fmt.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
#include "store/sqlite.hpp"
#include "store/store.hpp"
#include "store/transaction.hpp"
#include "store/tests/store_fixture.hpp"
#include "store/workspace.hpp"

namespace korvanta::store::testing {

// An organization with its owner and one customer, vehicle and employee that other rows can
// refer to.
struct Tenant {
  Identifier organization = new_id();
  Identifier actor = new_id();
  Identifier customer = new_id();
  Identifier vehicle = new_id();
  Identifier employee = new_id();
  // Only the tests that need one add a job of this id (add_tenant_job): the others count the jobs.
  Identifier job = new_id();
};

class RowsFixture : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    if (HasFatalFailure()) return;
    // The home organization is the workspace's own; the other one shares the file.
    auto workspace = create_workspace(*store, {"Werkstatt", "PC", "Inhaber"});
    ASSERT_TRUE(workspace) << workspace.error().message();
    home.organization = workspace->organization_id;
    home.actor = workspace->local_actor_id;
    add_organization(other);
    add_tenant(home);
    add_tenant(other);
  }

  void add_organization(const Tenant& tenant) {
    auto device = new_id();
    exec("INSERT INTO organization (id, name, created_at) VALUES ('" + uuid_string(tenant.organization) +
         "', 'Nachbar', '2026-01-01T00:00:00.000Z');"
         "INSERT INTO device (id, organization_id, display_name, registered_at) VALUES ('" +
         uuid_string(device) + "', '" + uuid_string(tenant.organization) +
         "', 'PC', '2026-01-01T00:00:00.000Z');"
         "INSERT INTO actor (id, organization_id, kind, display_name, created_at) VALUES ('" +
         uuid_string(tenant.actor) + "', '" + uuid_string(tenant.organization) +
         "', 'local_owner', 'Inhaber', '2026-01-01T00:00:00.000Z')");
  }

  // One customer, vehicle and employee of the organization, with only their required columns.
  void add_tenant(const Tenant& tenant) {
    auto insert = [&](std::string_view table, const Identifier& id, std::string_view column, std::string_view value) {
      exec(fmt::format("INSERT INTO {} (id, organization_id, {}, version, created_at, updated_at, created_by, "
                       "updated_by) VALUES ('{}', '{}', {}, 1, '2026-01-01T00:00:00.000Z', "
                       "'2026-01-01T00:00:00.000Z', '{}', '{}')",
                       table, column, id, tenant.organization, value, tenant.actor, tenant.actor));
    };
    insert("customer", tenant.customer, "kind, country_code", "'business', 'DE'");
    insert("vehicle", tenant.vehicle, "make", "'VW'");
    insert("employee", tenant.employee, "last_name", "'Kraus'");
  }

  // The tenant's job, open and with only its required columns.
  void add_tenant_job(const Tenant& tenant) {
    exec(fmt::format("INSERT INTO job (id, organization_id, job_number, customer_id, status, version, created_at, "
                     "updated_at, created_by, updated_by) VALUES ('{0}', '{1}', 'T-1', '{2}', 'anfrage', 1, "
                     "'2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z', '{3}', '{3}')",
                     tenant.job, tenant.organization, tenant.customer, tenant.actor));
  }

  Database& db() { return store->connection; }

  void exec(const std::string& sql) {
    auto done = db().exec(sql);
    ASSERT_TRUE(done) << done.error().message() << "\n" << sql;
  }

  // The first column of the first row, as text ("NULL" for NULL).
  std::string scalar(const std::string& sql) {
    auto stmt = db().prepare(sql);
    if (!stmt) return "prepare failed: " + stmt.error().message();
    auto row = stmt->step();
    if (!row || !*row) return "no row";
    if (stmt->column_type(0) == SQLITE_NULL) return "NULL";
    return std::string(stmt->column_text(0));
  }

  // Runs `op` in a write transaction that commits when it succeeds.
  template <class Op>
  auto write(Op&& op) {
    return write_transaction(*store, std::forward<Op>(op));
  }
  template <class Op>
  auto read(Op&& op) {
    return read_transaction(*store, std::forward<Op>(op));
  }

  RecordMeta meta_of(const Tenant& tenant, std::uint64_t version = 1) const {
    RecordMeta meta = new_record_meta(Timestamp::from_millis(1767225600123), tenant.actor);  // 2026-01-01
    meta.version = version;
    return meta;
  }

  Tenant home;
  Tenant other;
};

}  // namespace korvanta::store::testing
