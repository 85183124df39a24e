/*
 * Tests how a job's calculation is saved, versioned and read back. A save writes the calculation
 * row and then a revision of it in one transaction, so the row holds the latest data while the
 * revisions keep what each save stored. Later saves are derived from earlier ones, and the results
 * of the typed readers are checked along with plain SQL over the same tables. The remaining tests
 * cover refused writes, lookups that find nothing, and stored values that cannot be converted.
 */
#include <gtest/gtest.h>

#include "store/rows/calculation_rows.hpp"
#include "store/rows/record_row.hpp"
#include "store/tests/stored_calculation.hpp"
#include "store/tests/rows_fixture.hpp"

namespace korvanta::store::testing {
namespace {

class CalculationRowsTest : public RowsFixture {
 protected:
  // The base setup has to come first: it replaces the organization and actor ids of `home` with
  // the workspace's and inserts the customer that the job row refers to.
  void SetUp() override {
    RowsFixture::SetUp();
    job = add_job(home, "A-00001");
  }

  Identifier add_job(const Tenant& tenant, std::string_view number) {
    const Identifier id = new_id();
    exec(fmt::format(
        "INSERT INTO job (id, organization_id, job_number, customer_id, status, version, created_at, updated_at, "
        "created_by, updated_by) VALUES ('{}', '{}', '{}', '{}', 'kalkulation', 1, '2026-01-01T00:00:00.000Z', "
        "'2026-01-01T00:00:00.000Z', '{}', '{}')",
        uuid_string(id), uuid_string(tenant.organization), number, uuid_string(tenant.customer),
        uuid_string(tenant.actor), uuid_string(tenant.actor)));
    return id;
  }

  // Each call makes a new calculation id but keeps the fixture's one job, so a second call yields
  // a rival calculation for the same job. The version is the 1 that meta_of defaults to, which
  // sends save() down its insert path.
  StoredCalculation first_save(std::string data) {
    return StoredCalculation{new_id(), home.organization, job, std::move(data), meta_of(home)};
  }

  // The next save of `calculation`: new data, version one up, stamped later.
  static StoredCalculation next_save(StoredCalculation calculation, std::string data, std::int64_t later_millis) {
    calculation.data = std::move(data);
    // update_row expects the stored version to be one below the one it is given, so a skipped step
    // is refused.
    calculation.meta.version += 1;
    // The offset counts from the previous save, not from the first: 60'000 and then 120'000 ms put
    // the third save three minutes after the first.
    calculation.meta.updated_at = Timestamp::from_millis(calculation.meta.updated_at.millis + later_millis);
    return calculation;
  }

  Result<void> save(const StoredCalculation& calculation, Money net_total) {
    return write([&](Transaction& tx) -> Result<void> {
      if (calculation.meta.version == 1) {
        TRY(insert_row(tx, calculation));
      } else {
        TRY(update_row(tx, calculation));
      }
      // Must follow the write of the row: it is given only the id and the net total, and takes
      // version, data, time and actor from the stored row. An error in either step keeps the
      // transaction from committing.
      return insert_calculation_revision(tx, calculation.id, net_total);
    });
  }

  Identifier job;
};

TEST_F(CalculationRowsTest, ThreeSavesLeaveThreeRevisionsAndTheLastData) {
  auto v1 = first_save(R"({"n":1})");
  ASSERT_TRUE(save(v1, 1000));
  auto v2 = next_save(v1, R"({"n":2})", 60'000);
  ASSERT_TRUE(save(v2, 2000));
  auto v3 = next_save(v2, R"({"n":3})", 120'000);
  ASSERT_TRUE(save(v3, -300));

  auto found = read([&](Transaction& tx) { return find_stored_calculation(tx, home.organization, job); });
  ASSERT_TRUE(found) << found.error().message();
  ASSERT_TRUE(*found);
  EXPECT_EQ(**found, v3);
  EXPECT_EQ((*found)->meta.created_at, v1.meta.created_at);

  // Each revision carries the data of its save, stamped with that save's time and actor.
  EXPECT_EQ(scalar("SELECT group_concat(version || ':' || data || ':' || net_total || ':' || saved_at, ' ') FROM "
                   "(SELECT * FROM job_calculation_revision ORDER BY version)"),
            R"(1:{"n":1}:1000:2026-01-01T00:00:00.123Z 2:{"n":2}:2000:2026-01-01T00:01:00.123Z )"
            R"(3:{"n":3}:-300:2026-01-01T00:03:00.123Z)");
  EXPECT_EQ(scalar("SELECT count(*) FROM job_calculation_revision WHERE saved_by = '" + uuid_string(home.actor) + "'"),
            "3");

  auto revisions = list_calculation_revisions(db(), v1.id);
  ASSERT_TRUE(revisions) << revisions.error().message();
  ASSERT_EQ(revisions->size(), 3u);
  // The list runs newest first, so index 0 is version 3 and index 2 is version 1. The actor
  // appears by display name, not by id.
  EXPECT_EQ((*revisions)[0], (CalculationRevisionRow{3, -300, v3.meta.updated_at, "Inhaber"}));
  EXPECT_EQ((*revisions)[2], (CalculationRevisionRow{1, 1000, v1.meta.updated_at, "Inhaber"}));
}

TEST_F(CalculationRowsTest, RefusalsOfTheTablesAndTheVersionRule) {
  auto v1 = first_save(R"({"n":1})");
  ASSERT_TRUE(save(v1, 0));

  struct Case {
    std::string name;
    std::function<Result<void>(Transaction&)> op;
    std::string error;
  };
  auto stale = next_save(v1, "{}", 1);
  // Version 3 over a stored version 1: the update expects to replace version 2 and finds 1.
  stale.meta.version = 3;
  auto gone = next_save(v1, "{}", 1);
  // Version 2 would be right for v1, but no row has this id, so the update must report a missing
  // row and not a stale one.
  gone.id = new_id();
  const Identifier unsaved = new_id();
  const Case cases[] = {
      {"second calculation of the job",
       [&](Transaction& tx) { return insert_row(tx, first_save("{}")); },
       "storage error: UNIQUE constraint failed: job_calculation.job_id"},
      {"second revision of one version", [&](Transaction& tx) { return insert_calculation_revision(tx, v1.id, 5); },
       "storage error: UNIQUE constraint failed: job_calculation_revision.calculation_id, "
       "job_calculation_revision.version"},
      {"update over a stale version", [&](Transaction& tx) { return update_row(tx, stale); },
       "job_calculation " + uuid_string(v1.id) + " was modified concurrently (expected version 2, current version 1)"},
      {"update of a missing row", [&](Transaction& tx) { return update_row(tx, gone); },
       "job_calculation " + uuid_string(gone.id) + " not found"},
      {"revision of a calculation never saved",
       [&](Transaction& tx) { return insert_calculation_revision(tx, unsaved, 0); },
       "job_calculation " + uuid_string(unsaved) + " not found"},
  };
  for (const auto& c : cases) {
    auto done = write(c.op);
    ASSERT_FALSE(done) << c.name;
    EXPECT_EQ(done.error().message(), c.error) << c.name;
  }
  // None of the five refused writes left a trace: v1's revision is still the only one.
  EXPECT_EQ(scalar("SELECT count(*) || ' ' || max(version) FROM job_calculation_revision"), "1 1");
}

TEST_F(CalculationRowsTest, UpdateKeepsTheArchiveStampAndLookupStaysInItsOrganization) {
  auto v1 = first_save("{}");
  v1.meta.archived_at = Timestamp::from_millis(1767225600999);
  ASSERT_TRUE(save(v1, 0));
  auto v2 = next_save(v1, R"({"x":1})", 1);
  // The update carries no archive stamp, yet the row keeps its .999 one: update_row does not clear
  // archived_at.
  v2.meta.archived_at.reset();
  ASSERT_TRUE(save(v2, 0));
  EXPECT_EQ(scalar("SELECT archived_at FROM job_calculation"), "2026-01-01T00:00:00.999Z");

  // The job exists, but under `home`: asked with another organization, the lookup succeeds and
  // holds no value. A job without a calculation gives the same answer.
  auto foreign = find_stored_calculation(db(), other.organization, job);
  ASSERT_TRUE(foreign);
  EXPECT_FALSE(*foreign);
  auto none = find_stored_calculation(db(), home.organization, add_job(home, "A-00002"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  auto no_revisions = list_calculation_revisions(db(), new_id());
  ASSERT_TRUE(no_revisions);
  EXPECT_TRUE(no_revisions->empty());
}

TEST_F(CalculationRowsTest, DamagedRowsFailTheReadInsteadOfReadingAsNone) {
  ASSERT_TRUE(save(first_save("{}"), 0));
  // The triggers guard the columns, so the damage is made with them out of the way.
  exec("DROP TRIGGER job_calculation_guard_update; DROP TRIGGER job_calculation_revision_immutable");
  exec("UPDATE job_calculation SET created_at = 'gestern'; UPDATE job_calculation_revision SET saved_at = 'heute'");
  auto bad_time = find_stored_calculation(db(), home.organization, job);
  ASSERT_FALSE(bad_time);
  EXPECT_TRUE(bad_time.error().message().starts_with("storage error: Conversion error from type Text at index: 5, "))
      << bad_time.error().message();
  // An id without revisions still succeeds, since the damaged row does not match it. Only the
  // calculation's own id, fetched from the table because save() was given a temporary, reaches the
  // bad saved_at.
  auto bad_revision = list_calculation_revisions(db(), new_id());
  ASSERT_TRUE(bad_revision);
  auto id = parse_identifier(scalar("SELECT id FROM job_calculation"));
  ASSERT_TRUE(id);
  bad_revision = list_calculation_revisions(db(), *id);
  ASSERT_FALSE(bad_revision);
  EXPECT_TRUE(
      bad_revision.error().message().starts_with("storage error: Conversion error from type Text at index: 2, "))
      << bad_revision.error().message();
}

}  // namespace
}  // namespace korvanta::store::testing
