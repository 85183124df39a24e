// The long lists written straight from their rows answer the bytes the lists made of records answer,
// and fail as they fail: job list, vehicle list, customer list and document list, over rows with
// texts to escape, non-ASCII, NULLs, numbers at their edges, instants stored in another form, and
// stored values that do not read.
#include <gtest/gtest.h>

#include <cstdint>
#include <fmt/format.h>
#include <limits>
#include <string>
#include <vector>

#include "base/identifier.hpp"
#include "core/invoice/document_view.hpp"
#include "core/job_list.hpp"
#include "core/tests/accounting_support.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/vehicle_view.hpp"
#include "store/queries/master_data_lists.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {
namespace {

namespace seed = accounting::testing;

// Produces each list in two ways from the same database, once by the function that writes text
// straight from rows and once by reading records or items and writing those, and compares whole
// texts or error messages. ListAnswers holds the database and fill(), which stores the awkward
// master data and jobs; the *_of_records methods are the side to compare against. The document
// list has seed data of its own from the accounting helpers. Setup goes through ok, which throws
// the error's message, so a failed insert ends the test instead of leaving two lists that agree
// for want of rows.
template <class T>
T ok(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().message());
  // Leaves out the return for Result<void>, so the same helper serves calls that give nothing
  // back.
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Texts a writer must escape, or pass through as they are, or both.
const std::vector<std::string> kTexts = {
    "",
    "plain",
    "Quote \" and backslash \\ inside",
    "line\nbreak\ttab\rreturn\x01\x1f",
    "Müller-Lüdenscheidt, Straße 5",
    "Emoji \xF0\x9F\x98\x80 and \xE2\x80\xA8 separator",
    "\xC3\xA4\"\\\n",
    std::string(300, 'x') + "\xE2\x82\xAC",
};

// GoogleTest builds the fixture anew for each test, so every test starts with its own database and
// the rows of one cannot reach another.
class ListAnswers : public ::testing::Test {
 protected:
  testing::FrameDatabase db;
  // Must stay below db: members are initialised in the order of their declaration, and this one
  // asks db for its context.
  store::OperationContext ctx = db.context();

  // Writes one record in a transaction of its own and throws if that fails.
  template <class R>
  void insert(const R& record) {
    ok(store::write_transaction(db.store(), [&](store::Transaction& tx) { return store::insert_row(tx, record); }));
  }

  // Wraps around the eight texts, so any index will do: text(9) is text(1), "plain".
  const std::string& text(std::size_t i) { return kTexts[i % kTexts.size()]; }
  // Every third index is absent: maybe(0) is the empty text, maybe(1) "plain", maybe(2) nothing.
  // Callers add a different offset for each column, which mixes present, empty and absent columns
  // within one row.
  std::optional<std::string> maybe(std::size_t i) {
    if (i % 3 == 2) return std::nullopt;
    return text(i);
  }

  // Customers, vehicles, employees and jobs of every such text, with and without what is optional;
  // some jobs point at rows of another organization, whose names a join does not find.
  void fill() {
    // The tables' own checks and triggers would refuse some of these texts and changes; the lists
    // read whatever is stored.
    db.exec("PRAGMA ignore_check_constraints = 1; PRAGMA foreign_keys = 0");
    // The names come from the schema itself, so a trigger added to it later is dropped here as
    // well without a change to this test.
    for (const auto& trigger : db.rows("SELECT name FROM sqlite_master WHERE type = 'trigger'")) {
      db.exec("DROP TRIGGER \"" + trigger["name"].get<std::string>() + "\"");
    }
    const auto other = db.add_organization("Andere");
    // Belongs to the other organization. Vehicles and jobs below point at it to get a customer id
    // whose name the lists cannot find.
    store::Customer stranger;
    stranger.id = new_id();
    stranger.organization_id = other.organization_id;
    stranger.data.last_name = "Fremd";
    stranger.data.country_code = "DE";
    stranger.meta = new_record_meta(other.at, other.actor_id);
    insert(stranger);

    std::vector<store::Customer> customers;
    std::vector<store::Vehicle> vehicles;
    std::vector<store::Employee> employees;
    for (std::size_t i = 0; i < 12; ++i) {
      store::Customer c;
      c.id = new_id();
      c.organization_id = ctx.organization_id;
      c.data.kind = i % 4 == 1 ? store::CustomerKind::business : store::CustomerKind::individual;
      // Customer 5 is a business without a company name.
      c.data.company_name = i % 8 == 5 ? std::nullopt : maybe(i);
      c.data.first_name = maybe(i + 1);
      c.data.last_name = i % 5 == 0 ? std::nullopt : std::optional(text(i + 2));
      c.data.street = maybe(i + 3);
      c.data.postal_code = maybe(i + 4);
      c.data.city = maybe(i + 5);
      c.data.country_code = i % 2 ? "DE" : "HR";
      c.data.email = maybe(i + 6);
      c.data.phone = maybe(i + 7);
      c.data.vat_id = maybe(i + 8);
      c.data.notes = maybe(i + 9);
      c.meta = new_record_meta(ctx.at, ctx.actor_id);
      // Customer 3 gets 9223372036854775807, the largest integer an SQLite column holds.
      c.meta.version = i == 3 ? std::numeric_limits<std::int64_t>::max() : i + 1;
      // Archives customers 4 and 10, so the customer list is compared with such rows in the table.
      if (i % 6 == 4) c.meta.archived_at = Timestamp::from_millis(ctx.at.millis + 1);
      insert(c);
      customers.push_back(c);

      store::Vehicle v;
      v.id = new_id();
      v.organization_id = ctx.organization_id;
      // Vehicle 6 has no customer at all, while 3 and 8 belong to the stranger: an absent id and
      // an id without a name are different cases for the writer.
      v.data.customer_id = i % 7 == 6 ? std::nullopt : std::optional(i % 5 == 3 ? stranger.id : c.id);
      v.data.make = text(i + 1).empty() ? "VW" : text(i + 1);
      v.data.model = maybe(i + 2);
      v.data.variant = maybe(i + 3);
      v.data.registration_number = maybe(i);
      v.data.vin = maybe(i + 4);
      // Years 1 and 9999 in turn for the even rows, which puts the four-digit year at both ends,
      // with leading zeros and without.
      if (i % 2 == 0) v.data.first_registration = make_date(i % 4 == 0 ? 1 : 9999, 12, 31).value();
      v.data.color = maybe(i + 5);
      // Row 0 gets 4294967295, row 1 nothing and row 2 zero, and so on in threes. Zero must not be
      // written as if it were absent.
      if (i % 3 != 1) v.data.mileage_km = i % 3 == 0 ? std::numeric_limits<std::uint32_t>::max() : 0u;
      v.data.notes = maybe(i + 6);
      v.meta = new_record_meta(ctx.at, ctx.actor_id);
      insert(v);
      vehicles.push_back(v);

      store::Employee e;
      e.id = new_id();
      // Employees 3, 7 and 11 are of the other organization.
      e.organization_id = i % 4 == 3 ? other.organization_id : ctx.organization_id;
      e.data.first_name = maybe(i + 2);
      e.data.last_name = text(i + 3);
      e.meta = new_record_meta(ctx.at, ctx.actor_id);
      insert(e);
      employees.push_back(e);
    }
    for (std::size_t i = 0; i < 40; ++i) {
      store::Job job;
      job.id = new_id();
      job.organization_id = ctx.organization_id;
      // Mixes widths of five and six digits: job 1 is A-00037 and job 3 is A-000111.
      job.job_number = fmt::format("A-{:0{}}", i * 37, i % 3 == 0 ? 6 : 5);
      // Forty jobs go round the twelve statuses at least three times, so the lists filtered by
      // status have rows to compare.
      job.status = static_cast<store::JobStatus>(i % 12);
      // The base is 0001-01-01T00:00:00Z in milliseconds, the earliest instant with a four-digit
      // year from 1 on.
      if (i % 5 == 1) job.completed_at = Timestamp::from_millis(-62135596800000 + static_cast<std::int64_t>(i));
      job.data.customer_id = i % 9 == 8 ? stranger.id : customers[i % customers.size()].id;
      // The factor 5 has no divisor in common with 12, so vehicles run out of step with customers:
      // job 1 has customer 1 but vehicle 5.
      if (i % 4 != 3) job.data.vehicle_id = vehicles[(i * 5) % vehicles.size()].id;
      job.data.damage_description = maybe(i);
      job.data.internal_notes = maybe(i + 1);
      // The base is 9999-12-31T23:59:59.999Z, the last millisecond with a four-digit year.
      if (i % 2 == 0) job.data.scheduled_start = Timestamp::from_millis(253402300799999 - static_cast<std::int64_t>(i));
      if (i % 3 == 0) job.data.assigned_actor_id = ctx.actor_id;
      // Job 1 gets employee 7, who is of the other organization, so there is an id but no name to
      // find.
      if (i % 3 != 2) job.data.assigned_employee_id = employees[(i * 7) % employees.size()].id;
      auto& details = job.data.case_details;
      details.damage_type = maybe(i + 2);
      details.insurance_company = maybe(i + 3);
      details.insurance_policy_number = maybe(i + 4);
      details.claim_number = maybe(i + 5);
      // Largest, smallest, zero and, for every fourth job, absent.
      if (i % 4 == 0) details.deductible = std::numeric_limits<std::int64_t>::max();
      if (i % 4 == 1) details.deductible = std::numeric_limits<std::int64_t>::min();
      if (i % 4 == 2) details.deductible = 0;
      details.custom_reference = maybe(i + 6);
      if (i % 2 == 1) details.repair_start = make_date(2026, 2, 28).value();
      if (i % 3 == 1) details.repair_end = make_date(2028, 2, 29).value();
      details.repair_location = maybe(i + 7);
      job.meta = new_record_meta(ctx.at, ctx.actor_id);
      insert(job);
    }
    // Instants and identifiers in the other forms their readers take.
    db.exec("UPDATE job SET created_at = '2026-03-01T10:00:00+02:00' WHERE job_number LIKE '%1'");
    // A blank in place of the T, one digit of fraction and a small z. It hits the numbers ending
    // in 2, such as A-000222.
    db.exec("UPDATE job SET updated_at = '2026-03-01 10:00:00.5z' WHERE job_number LIKE '%2'");
    // Second 60 is a leap second, which a writer copying the stored text would treat differently
    // from one that reads the instant first.
    db.exec("UPDATE vehicle SET created_at = '2026-06-30T23:59:60Z' WHERE rowid % 3 = 0");
    db.exec("UPDATE customer SET updated_by = upper(updated_by) WHERE rowid % 2 = 0");
    // Checks apply again to later statements. SQLite does not go back over rows already stored, so
    // the odd ones stay.
    db.exec("PRAGMA ignore_check_constraints = 0; PRAGMA foreign_keys = 1");
  }

  // The old paths: the records read, then written.
  std::string jobs_of_records() {
    std::vector<JobListItem> items;
    ok(store::list_jobs_with_names(db.store().connection, ctx.organization_id, std::nullopt,
                                   [&](store::JobWithNames&& row) { items.push_back(job_list_item(std::move(row))); }));
    return store::json_list_text(items, append_job_list_item);
  }
  // Hands the error back through TRY where jobs_of_records throws it, because the test with broken
  // values compares the messages.
  Result<std::string> jobs_of_records_or_error() {
    std::vector<JobListItem> items;
    TRY(store::list_jobs_with_names(db.store().connection, ctx.organization_id, std::nullopt,
                                    [&](store::JobWithNames&& row) { items.push_back(job_list_item(std::move(row))); }));
    return store::json_list_text(items, append_job_list_item);
  }
  Result<std::string> vehicles_of_records() {
    return write_vehicle_list(TRY(list_vehicle_items(db.store(), ctx.organization_id, std::nullopt, std::nullopt)));
  }
  Result<std::string> customers_of_records(bool archived) {
    return store::record_list_text(
        TRY(store::store_list_customers(db.store(), ctx.organization_id, std::nullopt, archived)));
  }

  // The prefix keeps an answer and an error apart, so a list that succeeds on one path cannot
  // match a failure on the other.
  std::string message(const Result<std::string>& result) {
    return result ? "answer " + *result : result.error().message();
  }
};

TEST_F(ListAnswers, JobVehicleAndCustomerListsWriteTheBytesOfTheirRecords) {
  fill();
  const std::string jobs = ok(job_list_answer(db.store(), ctx.organization_id, std::nullopt));
  EXPECT_EQ(jobs, jobs_of_records());
  EXPECT_NE(jobs.find(R"(Quote \" and backslash \\ inside)"), std::string::npos);  // the texts did reach the answer
  for (auto status : {store::JobStatus::anfrage, store::JobStatus::storniert}) {
    std::vector<JobListItem> items;
    ok(store::list_jobs_with_names(db.store().connection, ctx.organization_id, status,
                                   [&](store::JobWithNames&& row) { items.push_back(job_list_item(std::move(row))); }));
    EXPECT_EQ(ok(job_list_answer(db.store(), ctx.organization_id, status)),
              store::json_list_text(items, append_job_list_item));
  }
  EXPECT_EQ(ok(vehicle_list_answer(db.store(), ctx.organization_id, std::nullopt, std::nullopt)),
            ok(vehicles_of_records()));
  for (bool archived : {false, true}) {
    EXPECT_EQ(ok(store::customer_list_text(db.store(), ctx.organization_id, std::nullopt, archived)),
              ok(customers_of_records(archived)));
  }
}

TEST_F(ListAnswers, EmptyListsAreEmptyArrays) {
  EXPECT_EQ(ok(job_list_answer(db.store(), ctx.organization_id, std::nullopt)), "[]");
  // Compared with the literal text and not with the other path, since both could be wrong in the
  // same way. No fill() here, so the tables hold no such rows.
  EXPECT_EQ(ok(vehicle_list_answer(db.store(), ctx.organization_id, std::nullopt, std::nullopt)), "[]");
  EXPECT_EQ(ok(store::customer_list_text(db.store(), ctx.organization_id, std::nullopt, true)), "[]");
}

// A stored value that does not read fails both paths with the same error, whichever column it is in.
TEST_F(ListAnswers, AStoredValueThatDoesNotReadFailsAsTheRecordsFail) {
  fill();
  struct Case {
    const char* table;
    const char* set;
  };
  // Each entry breaks one column of one row. The three casts store bytes that are not UTF-8: C3
  // without a continuation byte after it, FF, which UTF-8 does not use, and E2 82, cut off before
  // its third byte. The mileage is 2^32, one more than the largest value fill() stores.
  const Case cases[] = {
      {"job", "scheduled_start = 'gestern'"},
      {"job", "status = 'fertig'"},
      {"job", "damage_type = CAST(x'C328' AS TEXT)"},
      {"job", "version = -1"},
      {"job", "repair_end = '2026-02-30'"},
      {"job", "assigned_actor_id = 'kein-uuid'"},
      {"customer", "kind = 'verein'"},
      {"customer", "notes = CAST(x'FF' AS TEXT)"},
      {"vehicle", "mileage_km = 4294967296"},
      {"vehicle", "first_registration = 'bald'"},
      {"vehicle", "vin = CAST(x'E282' AS TEXT)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.set);
    db.exec("PRAGMA ignore_check_constraints = 1; PRAGMA foreign_keys = 0; SAVEPOINT broken");
    // The highest rowid is the row fill() inserted last, which belongs to the organization being
    // listed. The stranger went in before the other customers and is not the one hit.
    db.exec(fmt::format("UPDATE {} SET {} WHERE rowid = (SELECT max(rowid) FROM {})", c.table, c.set, c.table));
    const auto jobs = job_list_answer(db.store(), ctx.organization_id, std::nullopt);
    const auto vehicles = vehicle_list_answer(db.store(), ctx.organization_id, std::nullopt, std::nullopt);
    const auto customers = store::customer_list_text(db.store(), ctx.organization_id, std::nullopt, true);
    EXPECT_EQ(message(jobs), message(jobs_of_records_or_error()));
    EXPECT_EQ(message(vehicles), message(vehicles_of_records()));
    EXPECT_EQ(message(customers), message(customers_of_records(true)));
    // At least one list must fail, or the three comparisons above would hold without the broken
    // value having been read.
    EXPECT_FALSE(jobs && vehicles && customers);
    // ROLLBACK TO restores the row but leaves the savepoint open. RELEASE ends it, and only then
    // does foreign_keys take effect again.
    db.exec("ROLLBACK TO broken; RELEASE broken; PRAGMA ignore_check_constraints = 0; PRAGMA foreign_keys = 1");
  }
}

TEST_F(ListAnswers, DocumentListWritesTheBytesOfItsItems) {
  const auto customer = seed::insert_customer(db.store().connection, ctx);
  for (std::size_t i = 0; i < kTexts.size() * 2; ++i) {
    // Sixteen documents on days 10 to 19 of months 1 to 9: document 0 is on 2026-01-10 and
    // document 15 on 2026-07-15.
    const std::string day = fmt::format("2026-0{}-1{}", 1 + i % 9, i % 10);
    // Numbers fall as i rises, and every second one holds a non-ASCII letter: RE-100, RE-ä99,
    // RE-98.
    auto document = seed::document(fmt::format("RE-{}{}", i % 2 ? "\xC3\xA4" : "", 100 - i), day,
                                   {{"19", "19.00", static_cast<std::int64_t>(1000 * i + 1), 190}});
    document.snapshot.recipient.name = text(i).empty() ? "Kunde" : text(i);
    if (i % 3 != 0) document.snapshot.job_number = text(i + 1);
    const auto invoice = seed::insert_issued_document(db.store().connection, ctx, customer, std::move(document));
    // By i % 4 an invoice has no payment, a fixed 500, exactly its gross total, or 7 more than
    // that.
    if (i % 4 == 1) seed::insert_payment(db.store().connection, ctx, invoice, 500, day);
    if (i % 4 == 2) seed::insert_payment(db.store().connection, ctx, invoice, invoice.snapshot.totals.gross, day);
    if (i % 4 == 3) seed::insert_payment(db.store().connection, ctx, invoice, invoice.snapshot.totals.gross + 7, day);
    // Invoices 4, 9 and 14 are also cancelled on their own day, by a document that refers to the
    // invoice's id.
    if (i % 5 == 4) {
      seed::insert_issued_document(db.store().connection, ctx, customer,
                                   seed::cancellation_of(invoice, fmt::format("ST-{}", i), day), invoice.id);
    }
  }
  const auto from = make_date(2026, 1, 1).value();
  const auto to = make_date(2026, 12, 31).value();
  auto& conn = db.store().connection;
  EXPECT_EQ(ok(invoice::document_list_answer(conn, ctx.organization_id, from, to)),
            invoice::document_list_text(ok(invoice::list_documents(conn, ctx.organization_id, from, to))));
  // Documents exist in March, but none before the 10th, so a range of the single day 1 March must
  // come out empty.
  const auto march = make_date(2026, 3, 1).value();
  EXPECT_EQ(ok(invoice::document_list_answer(conn, ctx.organization_id, march, march)), "[]");
}

}  // namespace
}  // namespace korvanta::core
