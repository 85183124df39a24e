// The shared service helpers: uniform NotFound, the order of the reference checks, the version
// check and the setting save with its change record.
#include "core/services/helpers.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/record_meta.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/pdr/settings_service.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/ok.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {
namespace {

using testing::FrameDatabase;

using testing::ok;

// GoogleTest builds a new fixture object for each test, so rows never carry over. The member
// `other` is initialized from `db` and must stay declared after it.
struct HelpersTest : ::testing::Test {
  FrameDatabase db;
  store::OperationContext other = db.add_organization("Andere Werkstatt");

  // Runs one callable in its own write transaction and hands back its result, so each helper below
  // commits before the next one starts.
  template <class Op>
  auto in_tx(Op&& op) {
    return store::write_transaction(db.store(), std::forward<Op>(op));
  }

  // Archived means only that `archived_at` is set; the helpers under test are given no other mark
  // of it.
  RecordMeta meta(const store::OperationContext& context, bool archived) {
    RecordMeta m = new_record_meta(context.at, context.actor_id);
    if (archived) m.archived_at = context.at;
    return m;
  }

  // Inserts through `insert_row` and not through `run_action`, so the setup needs no operation id.
  // Without a context the record belongs to the fixture's first organization; passing `&other`
  // makes it foreign to the checks.
  Identifier customer(bool archived, const store::OperationContext* context = nullptr) {
    const auto& c = context ? *context : db.context();
    store::Customer record;
    record.id = new_id();
    record.organization_id = c.organization_id;
    record.data.last_name = "Huber";
    record.data.country_code = "DE";
    record.meta = meta(c, archived);
    ok(in_tx([&](store::Transaction& tx) { return store::insert_row(tx, record); }));
    return record.id;
  }
  Identifier vehicle(bool archived) {
    store::Vehicle record;
    record.id = new_id();
    record.organization_id = db.context().organization_id;
    record.data.make = "VW";
    record.meta = meta(db.context(), archived);
    ok(in_tx([&](store::Transaction& tx) { return store::insert_row(tx, record); }));
    return record.id;
  }
  Identifier employee(bool archived, const store::OperationContext* context = nullptr) {
    const auto& c = context ? *context : db.context();
    store::Employee record;
    record.id = new_id();
    record.organization_id = c.organization_id;
    record.data.last_name = "Maier";
    record.meta = meta(c, archived);
    ok(in_tx([&](store::Transaction& tx) { return store::insert_row(tx, record); }));
    return record.id;
  }
  // The job number is the same on each call, so a test that needs several jobs in one organization
  // should vary it. The customer id has to belong to a stored customer, which is why callers
  // create that first.
  Identifier job(const store::OperationContext& c, const Identifier& customer_id) {
    store::Job record;
    record.id = new_id();
    record.organization_id = c.organization_id;
    record.job_number = "A-00001";
    record.data.customer_id = customer_id;
    record.meta = meta(c, false);
    ok(in_tx([&](store::Transaction& tx) { return store::insert_row(tx, record); }));
    return record.id;
  }

  // The context is the first organization's in each call, so a record made with `other` is outside
  // the scope of the check.
  Result<void> check(const store::JobData& data) {
    return in_tx([&](store::Transaction& tx) { return check_references_not_archived(tx, db.context(), data); });
  }
};

// The order is proved by data with several faults at once. With customer, vehicle and employee all
// archived, the answer must be `customer_archived`; with an active customer and the other two
// archived, it must be `vehicle_archived`. A missing customer is likewise reported ahead of an
// archived vehicle. Reordering the checks changes which message comes out.
TEST_F(HelpersTest, ReferenceChecksStopAtTheFirstFailureInTheirOrder) {
  const Identifier active_customer = customer(false), archived_customer = customer(true);
  const Identifier active_vehicle = vehicle(false), archived_vehicle = vehicle(true);
  const Identifier active_employee = employee(false), archived_employee = employee(true);
  const Identifier foreign_employee = employee(false, &other);
  const Identifier missing = new_id();

  struct Case {
    const char* what;
    store::JobData data;
    std::string message;  // empty: passes
  };
  auto data = [](const Identifier& customer_id, std::optional<Identifier> vehicle_id,
                 std::optional<Identifier> employee_id) {
    store::JobData job;
    job.customer_id = customer_id;
    job.vehicle_id = vehicle_id;
    job.assigned_employee_id = employee_id;
    return job;
  };
  const std::nullopt_t none = std::nullopt;
  // The last case expects the same "not found" wording for an employee who exists in another
  // organization as for an id that exists nowhere, so the answer does not reveal the foreign
  // record.
  const Case cases[] = {
      {"customer only", data(active_customer, none, none), ""},
      {"all active", data(active_customer, active_vehicle, active_employee), ""},
      {"customer first", data(archived_customer, archived_vehicle, archived_employee),
       "business rule violated: customer_archived"},
      {"missing customer", data(missing, archived_vehicle, none), "customer " + uuid_string(missing) + " not found"},
      {"vehicle before employee", data(active_customer, archived_vehicle, archived_employee),
       "business rule violated: vehicle_archived"},
      {"missing vehicle", data(active_customer, missing, none), "vehicle " + uuid_string(missing) + " not found"},
      {"archived employee", data(active_customer, none, archived_employee),
       "business rule violated: employee_archived"},
      {"employee of another organization", data(active_customer, none, foreign_employee),
       "employee " + uuid_string(foreign_employee) + " not found"},
  };
  for (const auto& c : cases) {
    auto result = check(c.data);
    if (c.message.empty()) {
      // GoogleTest evaluates the streamed text only when the expectation fails, so `error()` is
      // not called on a successful result.
      EXPECT_TRUE(result) << c.what << ": " << result.error().message();
    } else {
      ASSERT_FALSE(result) << c.what;
      EXPECT_EQ(result.error().message(), c.message) << c.what;
    }
  }
}

// Loading and checking differ on purpose: the same archived customer is returned by
// `load_or_not_found` but refused by `check_customer_not_archived`. The foreign job is then loaded
// under both contexts, which shows that the NotFound comes from the organization and not from an
// absent row.
TEST_F(HelpersTest, LoadersAnswerArchivedRecordsAndNotFoundOutsideTheOrganization) {
  const Identifier archived = customer(true);
  auto loaded = in_tx([&](store::Transaction& tx) { return load_or_not_found<store::Customer>(tx, db.context(), archived); });
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_EQ(loaded->id, archived);

  auto refused = in_tx([&](store::Transaction& tx) { return check_customer_not_archived(tx, db.context(), archived); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "business rule violated: customer_archived");

  // The customer is created in `other` too, so the job and its customer share one organization.
  const Identifier foreign_job = job(other, customer(false, &other));
  auto not_found = in_tx([&](store::Transaction& tx) { return load_or_not_found<store::Job>(tx, db.context(), foreign_job); });
  ASSERT_FALSE(not_found);
  EXPECT_EQ(not_found.error().kind(), ErrorKind::NotFound);
  EXPECT_EQ(not_found.error().message(), "job " + uuid_string(foreign_job) + " not found");
  auto found = in_tx([&](store::Transaction& tx) { return load_or_not_found<store::Job>(tx, other, foreign_job); });
  EXPECT_TRUE(found) << found.error().message();
}

// Needs no database, since the check compares the record's own `meta.version` with the expected
// number. The record type decides the name in the message: `job_calculation` for one, `job` for
// the other.
TEST(CheckVersion, EqualPassesOtherwiseConflictNamesTheRecordsTableAndBothVersions) {
  store::JobCalculation calculation;
  calculation.id = new_id();
  calculation.meta.version = 3;
  store::Job job;
  job.id = new_id();
  job.meta.version = 3;
  EXPECT_TRUE(check_version(calculation, 3));
  EXPECT_TRUE(check_version(job, 3));
  // Current version 3 is tried with 2 and with 4. Both must conflict, so the check is for
  // equality; an expected version ahead of the record is refused just like one behind it.
  const std::pair<Result<void>, std::string> stale[] = {
      {check_version(calculation, 2), "job_calculation " + uuid_string(calculation.id) +
                                          " was modified concurrently (expected version 2, current version 3)"},
      {check_version(job, 4),
       "job " + uuid_string(job.id) + " was modified concurrently (expected version 4, current version 3)"},
  };
  for (const auto& [result, message] : stale) {
    ASSERT_FALSE(result) << message;
    EXPECT_EQ(result.error().kind(), ErrorKind::Conflict);
    EXPECT_EQ(result.error().message(), message);
  }
  EXPECT_EQ(calculation_not_found(calculation.id).message(),
            "job_calculation " + uuid_string(calculation.id) + " not found");
}

// Sets only the group names and leaves the other members at their defaults, which the expected
// JSON text in the test below spells out: no items, a null panel and the `labour` section.
store::WorkCatalog catalog_of(std::vector<std::string> names) {
  store::WorkCatalog catalog;
  for (auto& name : names) catalog.groups.push_back(store::CatalogGroup{.name = std::move(name)});
  return catalog;
}

struct WorkCatalogSaveTest : ::testing::Test {
  FrameDatabase db;

  // Returns the version after the save. An empty `expected` stands for a first save. Each call
  // makes a new operation id, so repeated calls run the action again and are not answered as
  // replays.
  Result<std::uint64_t> save(std::string_view action, std::optional<std::uint64_t> expected,
                             const store::WorkCatalog& catalog) {
    return store::write_transaction(db.store(), [&](store::Transaction& tx) {
      return run_action(tx, db.context(), new_id(), action, Json{{"expected_version", expected}},
                        [&](ActionScope& scope) { return pdr::save_work_catalog_setting(scope, expected, catalog); });
    });
  }
};

// The first save expects no stored value and yields version 1; the second expects 1 and yields 2.
// Each save must leave one outbox event with its own version and full value.
TEST_F(WorkCatalogSaveTest, StoresTheCatalogAndRecordsKeyAndValue) {
  ASSERT_EQ(save("work_catalog.install_starter", std::nullopt, catalog_of({"Dach"})), 1u);
  ASSERT_EQ(save("work_catalog.update", 1, catalog_of({"Dach", "Tür"})), 2u);
  // The catalog's members come out sorted, as in every stored JSON value.
  auto group = [](std::string_view name) {
    return R"({"items":[],"name":")" + std::string(name) + R"(","panel":null,"section":"labour"})";
  };
  const std::string first = R"({"groups":[)" + group("Dach") + "]}";
  const std::string second = R"({"groups":[)" + group("Dach") + "," + group("Tür") + "]}";
  // Payloads are compared as text, so key order and spacing count too. The payload wraps the
  // catalog in `key` and `value`, while the setting row checked afterwards holds the bare catalog.
  // Ordering by `seq` keeps the two events in the order they are expected here.
  EXPECT_EQ(db.rows("SELECT entity_id, entity_version, payload FROM sync_outbox ORDER BY seq"),
            (Json{{{"entity_id", "pdr.work_catalog"}, {"entity_version", 1},
                   {"payload", R"({"key":"pdr.work_catalog","value":)" + first + "}"}},
                  {{"entity_id", "pdr.work_catalog"}, {"entity_version", 2},
                   {"payload", R"({"key":"pdr.work_catalog","value":)" + second + "}"}}}));
  EXPECT_EQ(db.text("SELECT value FROM organization_setting WHERE key = 'pdr.work_catalog'"), second);
}

TEST_F(WorkCatalogSaveTest, StaleVersionLeavesNeitherValueNorChange) {
  ASSERT_EQ(save("work_catalog.update", std::nullopt, catalog_of({"Dach"})), 1u);

  // Both refused saves run before the checks, so the counts at the end cover them together. With
  // version 1 stored, expecting 3 conflicts, and so does expecting nothing, which the message
  // reports as version 0.
  auto stale = save("work_catalog.update", 3, catalog_of({"Tür"}));
  auto missing = save("work_catalog.update", std::nullopt, catalog_of({"Tür"}));  // asks for a first save
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "setting pdr.work_catalog was modified concurrently (expected version 0, current version 1)");
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().kind(), ErrorKind::Conflict);
  EXPECT_EQ(stale.error().message(),
            "setting pdr.work_catalog was modified concurrently (expected version 3, current version 1)");

  // One row in each table belongs to the first save. A failed action must take its outbox event,
  // audit entry and operation row back along with the value.
  EXPECT_EQ(db.count("sync_outbox"), 1);
  EXPECT_EQ(db.count("audit_log"), 1);
  EXPECT_EQ(db.count("applied_operation"), 1);
  EXPECT_EQ(db.scalar("SELECT version FROM organization_setting"), 1);
}

}  // namespace
}  // namespace korvanta::core
