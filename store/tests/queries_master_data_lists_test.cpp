/*
 * Fills a fixture database with customers, employees, vehicles, jobs and invoice drafts, and
 * compares which rows the list reads return, and in what order, with written-out labels. The
 * insert helpers put a label in the notes, and `labels` turns a returned list back into those
 * labels, with "-" for a row without notes such as the fixture's own. Jobs are told by their
 * number and drafts by their customer notes instead. Rows of a second organization often stand
 * beside the first one's, so a read that ignored the organization would return a label too many.
 * The last test looks at SQLite's query plans rather than at rows.
 */
#include "store/queries/master_data_lists.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/identifier_fmt.hpp"
#include "store/queries/invoice_drafts.hpp"
#include "store/queries/list_statements.hpp"
#include "store/records/customer.hpp"
#include "store/records/employee.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/record_row.hpp"
#include "store/tests/rows_fixture.hpp"

namespace korvanta::store {
namespace {

using namespace std::string_literals;
using testing::RowsFixture;
using testing::Tenant;
using Labels = std::vector<std::string>;

// Every record carries a label in a column no list searches, so a list reads as a list of labels.
class ListsTest : public RowsFixture {
 protected:
  using Text = std::optional<std::string>;

  // The kind follows from `company`: with one the customer is a business, without one an
  // individual. The ASSERT ends only this helper, so a failed insert is recorded while the calling
  // test runs on.
  void customer(const Tenant& t, std::string label, Text company, Text first, Text last, Text city = {},
                Text email = {}, Text phone = {}, bool archived = false) {
    Customer c{new_id(), t.organization, {}, meta_of(t)};
    // The values are matched to the members by position, so a member added or moved in the data
    // type shifts the label out of the notes.
    c.data = {company ? CustomerKind::business : CustomerKind::individual, company, first, last, {}, {}, city, "DE",
              email, phone, {}, label};
    // The lists ask only whether an archive instant is present, so the creation instant serves as
    // well as any.
    if (archived) c.meta.archived_at = c.meta.created_at;
    ASSERT_TRUE(write([&](Transaction& tx) { return insert_row(tx, c); }));
  }
  void employee(const Tenant& t, std::string label, Text first, std::string last, Text role = {}, Text email = {},
                Text phone = {}, bool archived = false) {
    Employee e{new_id(), t.organization, {first, last, role, email, phone, label}, meta_of(t)};
    if (archived) e.meta.archived_at = e.meta.created_at;
    ASSERT_TRUE(write([&](Transaction& tx) { return insert_row(tx, e); }));
  }
  // A vehicle need not belong to a customer; `of_customer` ties it to the tenant's own one, which
  // the customer filter then finds.
  void vehicle(const Tenant& t, std::string label, std::string make, Text registration, Text model = {},
               Text vin = {}, bool of_customer = false, bool archived = false) {
    Vehicle v{new_id(), t.organization, {}, meta_of(t)};
    v.data.make = make;
    v.data.registration_number = registration;
    v.data.model = model;
    v.data.vin = vin;
    v.data.notes = label;
    if (of_customer) v.data.customer_id = t.customer;
    if (archived) v.meta.archived_at = v.meta.created_at;
    ASSERT_TRUE(write([&](Transaction& tx) { return insert_row(tx, v); }));
  }
  // A job takes no label, since its number already tells it apart.
  void job(const Tenant& t, std::string number, JobStatus status, bool archived = false) {
    Job j{new_id(), t.organization, number, status, std::nullopt, {}, meta_of(t)};
    j.data.customer_id = t.customer;
    if (archived) j.meta.archived_at = j.meta.created_at;
    ASSERT_TRUE(write([&](Transaction& tx) { return insert_row(tx, j); }));
  }

  // Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. A failed
  // read is recorded as a failure and then gives an empty list, so the caller does not touch a
  // missing value.
  template <class Record>
  static Labels labels(const Result<std::vector<Record>>& list) {
    EXPECT_TRUE(list) << list.error().message();
    Labels out;
    if (!list) return out;
    for (const auto& r : *list) out.push_back(r.data.notes.value_or("-"));
    return out;
  }
  // Sorts by bytes, capitals before small letters, so expected lists must be written that way:
  // "Obermeier" comes before "a_b". The search tests use it to compare which rows were found,
  // leaving the order to the sorting tests.
  static Labels sorted(Labels l) {
    std::sort(l.begin(), l.end());
    return l;
  }
};

// A company name takes the place of the last name: "Alpha GmbH" sorts under A although its last
// name is Zeller. "bauer" and "Bauer" count as equal, so the first name decides, and the company
// without one comes before Anna and Bert.
TEST_F(ListsTest, CustomersSortByCompanyOrLastNameThenFirstNameIgnoringAsciiCase) {
  customer(home, "Meier", {}, "Hans", "Meier");
  customer(home, "Bauer Bert", {}, "Bert", "Bauer");
  customer(home, "bauer GmbH", "bauer", {}, {});
  customer(home, "Alpha", "Alpha GmbH", {}, "Zeller");
  customer(home, "Bauer Anna", {}, "Anna", "Bauer");
  customer(home, "Adler", {}, {}, "Adler");
  // Archived, and first by name among the labelled customers, so it appears right after "-" once
  // archived rows are asked for.
  customer(home, "Aaron", {}, {}, "Aaron", {}, {}, {}, true);
  customer(other, "Aal", {}, {}, "Aal");
  // The fixture's own customer has neither a company nor a last name: it sorts before all others.
  EXPECT_EQ(labels(store_list_customers(*store, home.organization, std::nullopt, false)),
            (Labels{"-", "Adler", "Alpha", "bauer GmbH", "Bauer Anna", "Bauer Bert", "Meier"}));
  EXPECT_EQ(labels(store_list_customers(*store, home.organization, std::nullopt, true)),
            (Labels{"-", "Aaron", "Adler", "Alpha", "bauer GmbH", "Bauer Anna", "Bauer Bert", "Meier"}));
}

TEST_F(ListsTest, ACustomerSearchMatchesTheTrimmedTextAnywhereInItsColumns) {
  // The rows come in pairs that only escaping can separate: an unescaped "50%" would also match
  // "50 Euro", and an unescaped "a_b" would also match "axb".
  customer(home, "50%", {}, {}, "Rabatt 50%");
  customer(home, "50 Euro", {}, {}, "Rabatt 50 Euro");
  customer(home, "a_b", "a_b GmbH", {}, {});
  customer(home, "axb", "axb GmbH", {}, {});
  customer(home, "backslash", {}, {}, "Klein", {}, "c\\d@x.de");
  customer(home, "Obermeier", {}, {}, "Obermeier");
  customer(home, "MEIER", {}, {}, "MEIER");
  customer(home, "MÜLLER", {}, {}, "MÜLLER");
  customer(home, "columns", {}, "Quirin", "Roth", "Quedlinburg", {}, "+49 777");
  customer(other, "elsewhere", {}, {}, "Rabatt 50% Meier");
  struct Case {
    std::string_view search;
    Labels found;
  };
  // "Meier" finds "MEIER" because ASCII letters are folded, while "müller" does not find "MÜLLER"
  // because Ü is not. Trimming touches the ends only: "Ober meier" keeps its inner blank and so
  // finds nothing.
  const Case cases[] = {
      {"50%", {"50%"}},
      {"50", {"50 Euro", "50%"}},
      {"%", {"50%"}},
      {"a_b", {"a_b"}},
      {"_", {"a_b"}},
      {"\\", {"backslash"}},
      {"  Meier \t", {"MEIER", "Obermeier"}},
      {"\u00a0Ober meier\u3000", {}},
      {"\u00a0Obermeier\u3000", {"Obermeier"}},
      {"müller", {}},
      {"MÜLLER", {"MÜLLER"}},
      {"Quirin", {"columns"}},
      {"quedlin", {"columns"}},
      {"777", {"columns"}},
      {"x.de", {"backslash"}},
      // Only the listed columns are searched, not the notes.
      {"backslash", {}},
      // White space alone matches every row with a searched column that is not NULL: here all but
      // the fixture's customer, which has none.
      {" ", {"50 Euro", "50%", "MEIER", "MÜLLER", "Obermeier", "a_b", "axb", "backslash", "columns"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sorted(labels(store_list_customers(*store, home.organization, c.search, false))), c.found)
        << "search: " << c.search;
  }
}

// The three searched lists share one rule. A U+0000 is a character like any other: a search that
// holds one finds only the rows that hold it, and the text behind one in a value is searched too.
TEST_F(ListsTest, EachSearchedListFindsU0000AndWildcardsOnlyAsThemselves) {
  // The s suffix keeps all 9 characters; built from a plain literal the string would end after
  // "Ast".
  const std::string nul_text = "Ast\0Zweig"s;
  // Each list holds the same four labels, but in different columns: the U+0000 sits in a last name
  // here, in a role for employees and in a model for vehicles. One table of cases can then serve
  // all three lists.
  customer(home, "nul", {}, {}, nul_text);
  customer(home, "percent", {}, {}, "Rabatt 50%");
  customer(home, "underscore", "a_b GmbH", {}, {});
  customer(home, "plain", {}, {}, "Axb 50");
  employee(home, "nul", {}, "Horvat", nul_text);
  employee(home, "percent", {}, "Kunz", {}, {}, "0171 50%");
  employee(home, "underscore", {}, "a_b");
  employee(home, "plain", {}, "Axb", "Meister 50");
  vehicle(home, "nul", "Opel", "M-AB 1", nul_text);
  vehicle(home, "percent", "Fiat", "F-50%");
  vehicle(home, "underscore", "a_b", {});
  vehicle(home, "plain", "Axb", "M-50");
  struct Case {
    std::string search;
    Labels found;  // the same in each list
  };
  // "\0\0" finds nothing because the stored text holds a single U+0000. A search cut off at its
  // first U+0000 would be empty and match far too much, which the expected lists would show.
  const Case cases[] = {
      {"\0"s, {"nul"}},
      {"\0\0"s, {}},
      {"\0x"s, {}},
      // Across the U+0000, ASCII case folded on both sides.
      {"T\0z"s, {"nul"}},
      {"zweig", {"nul"}},
      {"%", {"percent"}},
      {"50%", {"percent"}},
      {"50", {"percent", "plain"}},
      {"_", {"underscore"}},
      {"a_b", {"underscore"}},
      {"AXB", {"plain"}},
      {"\u00a0 ast\u3000", {"nul"}},
  };
  for (const auto& c : cases) {
    // The view carries its length, so the U+0000 reaches the list. The failure messages print the
    // byte count because that character is hard to see in output.
    const std::string_view search = c.search;
    EXPECT_EQ(sorted(labels(store_list_customers(*store, home.organization, search, false))), c.found)
        << "customers, search of " << search.size() << " bytes: " << search;
    EXPECT_EQ(sorted(labels(store_list_employees(*store, home.organization, search, false))), c.found)
        << "employees, search of " << search.size() << " bytes: " << search;
    EXPECT_EQ(sorted(labels(store_list_vehicles(*store, home.organization, std::nullopt, search))), c.found)
        << "vehicles, search of " << search.size() << " bytes: " << search;
  }
}

// "huber" and "Huber" are equal without case, so Anton comes before Jonas.
TEST_F(ListsTest, EmployeesSortByLastThenFirstNameAndSearchTheirContactColumns) {
  employee(home, "huber", "Jonas", "huber", "Ausbeuler");
  employee(home, "Huber A", "Anton", "Huber", {}, "anton@blech.de");
  employee(home, "Abel", {}, "Abel", {}, {}, "0171 50%");
  employee(home, "Zorn", "Zoe", "Zorn", {}, {}, {}, true);
  employee(other, "Aal", {}, "Aal");
  const auto list = [&](std::optional<std::string_view> search, bool archived) {
    return labels(store_list_employees(*store, home.organization, search, archived));
  };
  // The fixture's employee is "Kraus".
  EXPECT_EQ(list(std::nullopt, false), (Labels{"Abel", "Huber A", "huber", "-"}));
  EXPECT_EQ(list(std::nullopt, true), (Labels{"Abel", "Huber A", "huber", "-", "Zorn"}));
  EXPECT_EQ(list("HUBER", false), (Labels{"Huber A", "huber"}));
  EXPECT_EQ(list("beuler", false), (Labels{"huber"}));
  EXPECT_EQ(list("blech", false), (Labels{"Huber A"}));
  // The percent sign is taken literally: of all the employees only Abel has "0%" in a searched
  // column, the phone number.
  EXPECT_EQ(list("0%", false), (Labels{"Abel"}));
  EXPECT_EQ(list("jonas", false), (Labels{"huber"}));
  // A search does not bring back archived rows by itself; the next line finds Zoe only because the
  // flag is set.
  EXPECT_EQ(list("zoe", false), Labels{});
  EXPECT_EQ(list("zoe", true), (Labels{"Zorn"}));
}

// The vehicle list has no flag for archived rows: they are left out with and without a customer.
TEST_F(ListsTest, VehiclesListActiveOnesByRegistrationThenMakeNeverArchivedOnes) {
  vehicle(home, "M-B Opel", "Opel", "M-B 2");
  vehicle(home, "M-A Seat", "Seat", "M-A 1", {}, {}, true);
  // Shares "M-A 1" with the Seat inserted before it, so the make has to put the Audi first.
  vehicle(home, "M-A Audi", "Audi", "M-A 1", "A4", "WAUZZZ8K9DA123456");
  vehicle(home, "none Kia", "Kia", {}, "Ceed", {}, true);
  vehicle(home, "M_X", "Ford", "M_X 3");
  // In byte order A (65) comes before the underscore (95), so MAX precedes M_X. Folded to small
  // letters, a (97) would come after it and the two would change places.
  vehicle(home, "MAX", "Ford", "MAX 4");
  // Archived and tied to the customer, so it would show in both the full list and the customer's
  // list if the filter were lost in either.
  vehicle(home, "archived", "Audi", "A-1", {}, {}, true, true);
  vehicle(other, "elsewhere", "Audi", "A-0");
  const auto list = [&](std::optional<Identifier> customer, std::optional<std::string_view> search) {
    return labels(store_list_vehicles(*store, home.organization, customer, search));
  };
  // Without a registration number first (the fixture's VW and the Kia, by make).
  EXPECT_EQ(list(std::nullopt, std::nullopt),
            (Labels{"none Kia", "-", "M-A Audi", "M-A Seat", "M-B Opel", "MAX", "M_X"}));
  EXPECT_EQ(list(home.customer, std::nullopt), (Labels{"none Kia", "M-A Seat"}));
  // A customer of another organization gives an empty list, not an error.
  EXPECT_EQ(list(other.customer, std::nullopt), Labels{});
  EXPECT_EQ(list(std::nullopt, "audi"), (Labels{"M-A Audi"}));
  EXPECT_EQ(list(std::nullopt, "ceed"), (Labels{"none Kia"}));
  EXPECT_EQ(list(std::nullopt, "8K9"), (Labels{"M-A Audi"}));
  EXPECT_EQ(list(std::nullopt, "M_X"), (Labels{"M_X"}));
  // Both filters apply together: the customer has a Kia too, and the search leaves only the Seat.
  EXPECT_EQ(list(home.customer, "seat"), (Labels{"M-A Seat"}));
}

// Compared as plain text, "A-99999" would stand above "A-100001", since 9 is greater than 1. The
// order has to hold when numbers grow from five digits to six.
TEST_F(ListsTest, JobsListHighestNumberFirstAlsoPastFiveDigits) {
  job(home, "A-00009", JobStatus::anfrage);
  job(home, "A-100000", JobStatus::storniert);
  job(home, "A-00010", JobStatus::storniert, true);
  job(home, "A-99999", JobStatus::bezahlt);
  job(home, "A-100001", JobStatus::in_bearbeitung);
  job(other, "A-99998", JobStatus::storniert);
  const auto numbers = [&](std::optional<JobStatus> status) {
    auto list = store_list_jobs(*store, home.organization, status);
    EXPECT_TRUE(list) << list.error().message();
    Labels out;
    // On a failed read the loop runs over an empty vector; the EXPECT above has already recorded
    // the failure.
    for (const auto& j : list.value_or(std::vector<Job>{})) out.push_back(j.job_number);
    return out;
  };
  EXPECT_EQ(numbers(std::nullopt), (Labels{"A-100001", "A-100000", "A-99999", "A-00010", "A-00009"}));
  // Archived jobs are listed like any other.
  EXPECT_EQ(numbers(JobStatus::storniert), (Labels{"A-100000", "A-00010"}));
  EXPECT_EQ(numbers(JobStatus::eingeplant), Labels{});
}

TEST_F(ListsTest, AnOrganizationWithoutRowsHasEmptyLists) {
  const auto nobody = new_id();
  // The fallback holds one element, so a failed read gives size 1 and fails here. An empty
  // fallback would let an error pass for an empty list.
  EXPECT_EQ(store_list_customers(*store, nobody, std::nullopt, true).value_or(std::vector<Customer>(1)).size(), 0u);
  EXPECT_EQ(store_list_vehicles(*store, nobody, std::nullopt, std::nullopt).value_or(std::vector<Vehicle>(1)).size(),
            0u);
  EXPECT_EQ(store_list_employees(*store, nobody, "x", true).value_or(std::vector<Employee>(1)).size(), 0u);
  EXPECT_EQ(store_list_jobs(*store, nobody, std::nullopt).value_or(std::vector<Job>(1)).size(), 0u);
}

// The open-draft list, each draft told by the notes it was written with.
TEST_F(ListsTest, OpenDraftsAreListedLastChangedFirstIssuedOnesNever) {
  // Every draft gets the same creation instant and its own change instant, so the expected order
  // can come only from updated_at. An issued draft also gets a document id, while an open one has
  // NULL there.
  auto draft = [&](const Tenant& t, std::string_view label, std::string_view status, std::string_view updated_at) {
    auto id = new_id();
    exec(fmt::format("INSERT INTO invoice_draft (id, organization_id, status, issued_document_id, customer_id, "
                     "lines, customer_notes, version, created_at, updated_at, created_by, updated_by) "
                     "VALUES ('{}', '{}', '{}', {}, '{}', '[]', '{}', 1, '2026-01-01T00:00:00.000Z', '{}', '{}', "
                     "'{}')",
                     id, t.organization, status, status == "issued" ? "'" + uuid_string(new_id()) + "'" : "NULL",
                     t.customer, label, updated_at, t.actor, t.actor));
  };
  exec("PRAGMA foreign_keys = OFF");  // an issued draft names a document this fixture does not hold
  draft(home, "morning", "open", "2026-02-01T09:00:00.000Z");
  draft(home, "noon", "open", "2026-02-01T12:00:00.000Z");
  // Its time lies between noon and evening, so it would appear in the middle of the list if the
  // status were not filtered.
  draft(home, "issued", "issued", "2026-02-01T15:00:00.000Z");
  draft(home, "evening", "open", "2026-02-01T18:00:00.000Z");
  draft(other, "elsewhere", "open", "2026-02-01T19:00:00.000Z");
  // SQLite does not check existing rows when enforcement is turned back on, so the issued draft
  // may stay.
  exec("PRAGMA foreign_keys = ON");

  auto drafts = list_open_drafts_with_names(db(), home.organization);
  ASSERT_TRUE(drafts) << drafts.error().message();
  Labels found;
  for (const auto& item : *drafts) found.push_back(item.draft.data.customer_notes.value_or("-"));
  EXPECT_EQ(found, (Labels{"evening", "noon", "morning"}));
}

// The planner has no statistics to go by, so an index that does not lead with the organization
// loses to one that does, and a customer's few jobs were found by walking every job of the workshop.
TEST_F(ListsTest, AReadOfOneOwnersRowsSearchesTheOwnersIndex) {
  // Each text names the index and, in brackets, the columns that narrow the search. Those columns
  // matter as much as the index: with "job_id=?" alone the archived rows would be read too.
  const std::pair<ListQuery, std::string_view> cases[] = {
      {ListQuery::jobs_of_customer, "SEARCH job USING INDEX job_by_customer (organization_id=? AND customer_id=?)"},
      {ListQuery::job_items_of_vehicle, "SEARCH job USING INDEX job_by_vehicle (organization_id=? AND vehicle_id=?)"},
      {ListQuery::job_item_by_id, "SEARCH job USING INDEX sqlite_autoindex_job_1 (id=?)"},
      {ListQuery::jobs_of_status, "SEARCH job USING INDEX job_by_status (organization_id=? AND status=?)"},
      {ListQuery::vehicles_of_customer, "SEARCH vehicle USING INDEX vehicle_by_customer (customer_id=?)"},
      {ListQuery::vehicles_of_customer_with_names, "SEARCH vehicle USING INDEX vehicle_by_customer (customer_id=?)"},
      // Written as (?n OR archived_at IS NULL), the filter would search by job alone and read the
      // archived rows to drop them.
      {ListQuery::job_photos, "SEARCH attachment USING INDEX attachment_by_job (job_id=? AND archived_at=?)"},
      {ListQuery::job_photos_with_archived, "SEARCH attachment USING INDEX attachment_by_job (job_id=?)"},
      {ListQuery::job_case_documents,
       "SEARCH case_document USING INDEX case_document_by_job (job_id=? AND archived_at=?)"},
      {ListQuery::job_case_documents_with_archived,
       "SEARCH case_document USING INDEX case_document_by_job (job_id=?)"},
      {ListQuery::vehicles_created_with_names,
       "SEARCH vehicle USING INDEX vehicle_by_created (organization_id=? AND archived_at=? AND created_at>? AND "
       "created_at<?)"},
      {ListQuery::open_job_calculations_created,
       "SEARCH job USING INDEX job_by_created (organization_id=? AND created_at>? AND created_at<?)"},
  };
  for (const auto& [query, expected] : cases) {
    // EXPLAIN QUERY PLAN describes the statement without running it, so no parameters need to be
    // bound. Column 3 of each row is the readable description.
    auto stmt = db().prepare("EXPLAIN QUERY PLAN " + list_statement(query));
    ASSERT_TRUE(stmt) << stmt.error().message();
    std::string plan;
    while (stmt->step().value_or(false)) plan += std::string(stmt->column_text(3)) + "\n";
    // Looks for the text anywhere in the plan, since a statement that joins tables has further
    // lines for them.
    EXPECT_NE(plan.find(expected), std::string::npos) << plan;
  }
}

}  // namespace
}  // namespace korvanta::store
