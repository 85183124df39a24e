// What a row that does not read is reported as: the reader's column order decides which fault of
// several is named, and a lookup turns the fault into a storage error, never into "none".
#include <gtest/gtest.h>

#include <map>

#include "store/column.hpp"
#include "store/queries/master_data_lists.hpp"
#include "store/records/customer.hpp"
#include "store/records/employee.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/record_row.hpp"
#include "store/tests/rows_fixture.hpp"

namespace korvanta::store {
namespace {

using testing::RowsFixture;
using Substitutions = std::map<std::string, std::string>;

// The order matters: the values serve as indexes into the `ids` array of the reading-order test,
// so customer is 0 and job is 3.
enum class RowTable { customer, vehicle, employee, job };

const RecordSql& row_table_sql(RowTable table) {
  switch (table) {
    case RowTable::customer: return record_sql<Customer>();
    case RowTable::vehicle: return record_sql<Vehicle>();
    case RowTable::employee: return record_sql<Employee>();
    case RowTable::job: break;
  }
  return record_sql<Job>();
}

// Feeds damaged rows to the readers in two ways: select_with swaps values only in the query and
// leaves the file intact, while insert_damaged_copy stores a broken row for lookups and lists to
// meet. Both start from a row that reads well.
class ReadersTest : public RowsFixture {
 protected:
  // The whole-record select of the table's row `id`, with some columns replaced by SQL values.
  std::string select_with(RowTable table, const Identifier& id, const Substitutions& replaced,
                          std::string_view left_out = {}) {
    const auto& sql = row_table_sql(table);
    std::string list;
    std::string_view columns = sql.columns;
    while (!columns.empty()) {
      auto comma = columns.find(", ");
      // On the last column `comma` is npos, so substr takes the rest and the next line empties
      // `columns`, which ends the loop. The split relies on the names being separated by exactly a
      // comma and one space.
      std::string column(columns.substr(0, comma));
      columns = comma == std::string_view::npos ? std::string_view() : columns.substr(comma + 2);
      // Skipped before the separator is added, so leaving out the first or last column leaves no
      // stray comma.
      if (column == left_out) continue;
      if (!list.empty()) list += ", ";
      auto it = replaced.find(column);
      // Replacements are SQL expressions, so strings bring their own quotes: kind with
      // 'Individual' becomes 'Individual' AS kind. The alias is needed because the readers find
      // columns by name.
      list += it == replaced.end() ? column : it->second + " AS " + column;
    }
    return "SELECT " + list + " FROM " + std::string(sql.table) + " WHERE id = '" + uuid_string(id) + "'";
  }

  // The reader's answer for the selected row: "ok" or the error's text.
  std::string read_text(RowTable table, const std::string& select) {
    auto stmt = db().prepare(select);
    if (!stmt) return "prepare: " + stmt.error().message();
    // A failed step and an empty result both come back as "no row"; neither matches an expected
    // error text, so the test fails either way.
    if (!stmt->step().value_or(false)) return "no row";
    Row row(*stmt);
    auto text = [](const auto& result) { return result ? std::string("ok") : result.error().text(); };
    switch (table) {
      case RowTable::customer: return text(record_from_row<Customer>(row));
      case RowTable::vehicle: return text(record_from_row<Vehicle>(row));
      case RowTable::employee: return text(record_from_row<Employee>(row));
      case RowTable::job: break;
    }
    return text(record_from_row<Job>(row));
  }

  // A copy of the row `id` under a new id, with columns replaced, past the table's checks: what a
  // damaged or foreign-written file may hold.
  Identifier insert_damaged_copy(RowTable table, const Identifier& id, Substitutions replaced) {
    auto copy = new_id();
    // The map is taken by value so that the new id can be added to it; an "id" passed by a caller
    // is overwritten.
    replaced["id"] = "'" + uuid_string(copy) + "'";
    // SQLite ignores a change of foreign_keys inside a transaction, so this must run outside of
    // write().
    exec("PRAGMA ignore_check_constraints = ON; PRAGMA foreign_keys = OFF");
    // The insert list and the select both follow the table's column order, so each value lands in
    // its own column even when replaced.
    exec("INSERT INTO " + std::string(row_table_sql(table).table) + " (" + std::string(row_table_sql(table).columns) +
         ") " + select_with(table, id, replaced));
    exec("PRAGMA ignore_check_constraints = OFF; PRAGMA foreign_keys = ON");
    return copy;
  }

  void SetUp() override {
    RowsFixture::SetUp();
    auto meta = meta_of(home);
    job.id = new_id();
    job.organization_id = home.organization;
    job.job_number = "A-00001";
    job.data.customer_id = home.customer;
    job.meta = meta;
    auto inserted = write([&](Transaction& tx) { return insert_row(tx, job); });
    ASSERT_TRUE(inserted) << inserted.error().message();
  }

  Job job;
};

// The type reads Text even for integers out of range. The index is the one the reader reports, not
// always the column's position: a bad created_at gives 15, a bad archived_at gives 0.
std::string conversion(int index, std::string_view cause) {
  return "Conversion error from type Text at index: " + std::to_string(index) + ", " + std::string(cause);
}

TEST_F(ReadersTest, TheFirstColumnInReadingOrderThatFailsIsReported) {
  // Taking the causes from the parsers keeps the expected texts in step with them; each input here
  // must fail to parse for error() to hold a reason.
  const std::string bad_uuid = parse_identifier_reason("xyz").error();
  const std::string bad_timestamp = parse_timestamp("31.01.2026").error();
  const std::string bad_date = parse_date("2026-02-30").error();
  const std::string range(kIntegerConversionCause);
  struct Case {
    RowTable table;
    Substitutions replaced;
    std::string error;
  };
  // Where two columns are damaged, the expected error shows which is checked first: country_code
  // at 9 is named over notes at 13. The mileage 4294967296 is 2^32, one more than an unsigned
  // 32-bit value can hold. Kinds must match exactly, so a capital letter or a trailing space is
  // enough to fail.
  const Case cases[] = {
      {RowTable::customer, {{"kind", "'Individual'"}}, conversion(0, "invalid stored value: kind=Individual")},
      {RowTable::customer, {{"kind", "'business '"}}, conversion(0, "invalid stored value: kind=business ")},
      {RowTable::customer, {{"version", "-1"}}, conversion(0, range)},
      {RowTable::customer, {{"created_by", "NULL"}}, "Invalid column type Null at index: 17, name: created_by"},
      {RowTable::customer, {{"created_at", "'31.01.2026'"}}, conversion(15, bad_timestamp)},
      {RowTable::customer, {{"archived_at", "'31.01.2026'"}}, conversion(0, bad_timestamp)},
      {RowTable::customer, {{"country_code", "NULL"}, {"notes", "x'00'"}},
       "Invalid column type Null at index: 9, name: country_code"},
      {RowTable::customer, {{"notes", "x'ff'"}}, "Invalid column type Blob at index: 13, name: notes"},
      {RowTable::vehicle, {{"make", "NULL"}}, "Invalid column type Null at index: 3, name: make"},
      {RowTable::vehicle, {{"organization_id", "'xyz'"}}, conversion(1, bad_uuid)},
      {RowTable::vehicle, {{"customer_id", "'xyz'"}}, conversion(0, bad_uuid)},
      {RowTable::vehicle, {{"mileage_km", "4294967296"}}, conversion(0, range)},
      {RowTable::vehicle, {{"mileage_km", "-1"}}, conversion(0, range)},
      // The mileage is taken first: a wrong storage class is named before a bad id ...
      {RowTable::vehicle, {{"mileage_km", "'viel'"}, {"id", "'xyz'"}},
       "Invalid column type Text at index: 10, name: mileage_km"},
      // ... but a value out of range only after the columns read before it.
      {RowTable::vehicle, {{"mileage_km", "4294967296"}, {"make", "NULL"}},
       "Invalid column type Null at index: 3, name: make"},
      {RowTable::vehicle, {{"first_registration", "'2026-02-30'"}}, conversion(0, bad_date)},
      {RowTable::employee, {{"id", "'xyz'"}}, conversion(0, bad_uuid)},
      {RowTable::employee, {{"last_name", "NULL"}}, "Invalid column type Null at index: 3, name: last_name"},
      {RowTable::job, {{"status", "'Anfrage'"}}, conversion(0, "invalid stored value: status=Anfrage")},
      {RowTable::job, {{"status", "'done'"}, {"completed_at", "'x'"}}, conversion(0, "invalid stored value: status=done")},
      // `completed_at` is read before `customer_id`, though it stands after it in the row.
      {RowTable::job, {{"completed_at", "'31.01.2026'"}, {"customer_id", "NULL"}}, conversion(0, bad_timestamp)},
      {RowTable::job, {{"customer_id", "NULL"}}, "Invalid column type Null at index: 3, name: customer_id"},
      {RowTable::job, {{"repair_start", "'2026-02-30'"}}, conversion(0, bad_date)},
      {RowTable::job, {{"deductible", "'viel'"}}, "Invalid column type Text at index: 21, name: deductible"},
      {RowTable::job, {{"assigned_employee_id", "'xyz'"}, {"damage_type", "1"}}, conversion(0, bad_uuid)},
  };
  const Identifier ids[] = {home.customer, home.vehicle, home.employee, job.id};
  for (const auto& c : cases) {
    auto select = select_with(c.table, ids[static_cast<int>(c.table)], c.replaced);
    EXPECT_EQ(read_text(c.table, select), c.error) << select;
  }
  // The rows themselves read.
  for (auto table : {RowTable::customer, RowTable::vehicle, RowTable::employee, RowTable::job}) {
    // With nothing replaced the same selects succeed, so the errors above come from the replaced
    // values alone.
    EXPECT_EQ(read_text(table, select_with(table, ids[static_cast<int>(table)], {})), "ok");
  }
}

TEST_F(ReadersTest, AColumnMissingFromTheSelectIsNamed) {
  // The error carries a name but no index, as the column has no position in this select.
  EXPECT_EQ(read_text(RowTable::customer, select_with(RowTable::customer, home.customer, {}, "notes")),
            "Invalid column name: notes");
  EXPECT_EQ(read_text(RowTable::job, select_with(RowTable::job, job.id, {}, "assigned_employee_id")),
            "Invalid column name: assigned_employee_id");
}

TEST_F(ReadersTest, ADamagedRowFailsItsLookupAndItsListInsteadOfBeingLeftOut) {
  auto customer = insert_damaged_copy(RowTable::customer, home.customer, {{"kind", "'Individual'"}});
  auto vehicle = insert_damaged_copy(RowTable::vehicle, home.vehicle, {{"mileage_km", "4294967296"}});
  // The copy gets a job number of its own so that it does not repeat the original's A-00001.
  auto damaged_job = insert_damaged_copy(RowTable::job, job.id, {{"status", "'done'"}, {"job_number", "'A-2'"}});

  const std::string kind = "storage error: " + conversion(0, "invalid stored value: kind=Individual");
  const std::string mileage = "storage error: " + conversion(0, kIntegerConversionCause);
  const std::string status = "storage error: " + conversion(0, "invalid stored value: status=done");
  // A failed assertion leaves only this lambda, so all three lookups below are tried even if one
  // goes wrong. The "read as" text is built only when the result did hold a value, which is what
  // allows dereferencing it there.
  auto failed = [](const auto& result, const std::string& text) {
    ASSERT_FALSE(result) << "read as " << (result->has_value() ? "a record" : "none");
    EXPECT_EQ(result.error().kind(), ErrorKind::Storage);
    EXPECT_EQ(result.error().message(), text);
  };
  ASSERT_TRUE(read([&](Transaction& tx) -> Result<void> {
    failed(find_record<Customer>(tx, home.organization, customer), kind);
    failed(find_record<Vehicle>(tx, home.organization, vehicle), mileage);
    failed(find_record<Job>(tx, home.organization, damaged_job), status);
    return {};
  }));

  // The home organization also has an intact customer, vehicle and job, yet one bad row fails the
  // whole list: the caller gets an error and no partial result.
  auto customers = store_list_customers(*store, home.organization, std::nullopt, true);
  ASSERT_FALSE(customers);
  EXPECT_EQ(customers.error().message(), kind);
  auto vehicles = store_list_vehicles(*store, home.organization, std::nullopt, std::nullopt);
  ASSERT_FALSE(vehicles);
  EXPECT_EQ(vehicles.error().message(), mileage);
  auto jobs = store_list_jobs(*store, home.organization, std::nullopt);
  ASSERT_FALSE(jobs);
  EXPECT_EQ(jobs.error().message(), status);
  // The other organization's lists do not hold the damaged rows and still answer.
  EXPECT_TRUE(store_list_jobs(*store, other.organization, std::nullopt));
}

}  // namespace
}  // namespace korvanta::store
