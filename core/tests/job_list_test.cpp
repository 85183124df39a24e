// How jobs are shown: the list item with its names, label and next statuses, the order of the job
// list past five digits, the status filter, one job, and the calendar.
#include "core/job_list.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/identifier.hpp"
#include "core/customer_service.hpp"
#include "core/employee_service.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/vehicle_service.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {
namespace {

using store::Job;
using store::JobStatus;

// Unwraps a result or throws its message, which gtest reports as a failure of the running test.
// Throwing lets helpers that return a value use it, where an ASSERT macro would need a void
// function. For a void result there is nothing to move out, so that branch is compiled away.
template <class T>
T ok(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().message());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// A part that is not set drops out together with its separator, so no doubled or trailing dot
// appears. The variant stays set through the three checks to show that it never reaches the label.
TEST(VehicleLabel, JoinsMakeModelAndPlateWithoutTheVariant) {
  store::VehicleData vehicle;
  vehicle.make = "VW";
  vehicle.variant = "GTI";
  vehicle.registration_number = "B-AB 123";
  EXPECT_EQ(vehicle_label(vehicle), "VW \u00B7 B-AB 123");
  vehicle.model = "Golf";
  EXPECT_EQ(vehicle_label(vehicle), "VW \u00B7 Golf \u00B7 B-AB 123");
  vehicle.registration_number.reset();
  EXPECT_EQ(vehicle_label(vehicle), "VW \u00B7 Golf");
}

// gtest builds a new fixture for each test, so the tests do not see one another's rows. The
// members are initialized in the order written: ctx reads db, and owner is inserted through both,
// so reordering them would use an object before it exists.
class JobLists : public ::testing::Test {
 protected:
  testing::FrameDatabase db;
  store::OperationContext ctx = db.context();
  store::Customer owner = make_customer(ctx, "Anna", "Maier");

  // Runs the action in a write transaction of its own and hands back its result, error included;
  // the callers unwrap it with ok.
  template <class Action>
  auto in_tx(Action&& action) {
    return store::write_transaction(db.store(), std::forward<Action>(action));
  }
  // The context is a parameter, not the fixture's ctx, so that a customer can also be created in a
  // second organization.
  store::Customer make_customer(const store::OperationContext& context, std::string first, std::string last) {
    store::CustomerData data;
    data.first_name = std::move(first);
    data.last_name = std::move(last);
    data.country_code = "DE";
    return ok(in_tx([&](store::Transaction& tx) { return customer_create(tx, context, new_id(), data); }));
  }

  // A row written straight into the table, so that numbers, statuses and dates can be anything.
  template <class Fill = void (*)(Job&)>
  Job job(std::string number, JobStatus status = JobStatus::anfrage, Fill&& fill = [](Job&) {}) {
    // The service that would draw a number, check references and write change records is bypassed
    // here. A test that needs those effects has to call the service itself.
    Job job;
    job.id = new_id();
    job.organization_id = ctx.organization_id;
    job.job_number = std::move(number);
    job.status = status;
    job.data.customer_id = owner.id;
    job.meta = new_record_meta(ctx.at, ctx.actor_id);
    // The callback runs last, so it can override the defaults set above, even the customer. What
    // it leaves is both inserted and returned, which lets tests compare the returned job with the
    // one read back.
    fill(job);
    ok(in_tx([&](store::Transaction& tx) { return store::insert_row(tx, job); }));
    return job;
  }

  // Two layers are unwrapped: ok throws on a storage error, and value() throws when the lookup
  // succeeded but found no job.
  JobListItem item_of(const Job& job) { return ok(find_job_item(db.store(), ctx.organization_id, job.id)).value(); }

  // The jobs of a list answer, read back from its text (the reader passes over the item's own keys).
  std::vector<Job> jobs(Result<std::string> answer) {
    // There are two separate failures here: ok reports a failed query, and the check below reports
    // an answer that does not parse back into jobs.
    auto listed = from_json_text<std::vector<Job>>(ok(std::move(answer)));
    if (!listed) throw std::runtime_error(listed.error().text());
    return std::move(*listed);
  }
  // The organization is explicit in this overload so that a test can ask for a foreign or empty
  // one; the overload below fills in the fixture's own.
  std::vector<Job> list(std::optional<JobStatus> status, const Identifier& organization) {
    return jobs(job_list_answer(db.store(), organization, status));
  }
  std::vector<Job> list(std::optional<JobStatus> status = std::nullopt) { return list(status, ctx.organization_id); }

  // Reduces a list to its job numbers, in list order, so that one comparison checks both which
  // jobs are present and how they are sorted.
  std::vector<std::string> numbers(const std::vector<Job>& listed) {
    std::vector<std::string> out;
    for (const auto& job : listed) out.push_back(job.job_number);
    return out;
  }
};

// Covers three jobs: one with its names resolved, one pointing at rows of another organization,
// and one with no vehicle or employee.
TEST_F(JobLists, ItemCarriesNamesLabelAndNextStatusesAfterTheRecordKeys) {
  store::VehicleData car;
  car.customer_id = owner.id;
  car.make = "VW";
  car.model = "Golf";
  car.variant = "GTI";
  car.registration_number = "B-AB 123";
  const auto vehicle = ok(in_tx([&](store::Transaction& tx) { return vehicle_create(tx, ctx, new_id(), car); }));
  store::EmployeeData staff;
  staff.first_name = "Ivo";
  staff.last_name = "Kovač";
  const auto employee = ok(in_tx([&](store::Transaction& tx) { return employee_create(tx, ctx, new_id(), staff); }));

  // The job row stores just the ids; the names and the label expected below have to be looked up
  // from the customer, vehicle and employee rows.
  const Job with_all = job("A-00001", JobStatus::anfrage, [&](Job& j) {
    j.data.vehicle_id = vehicle.id;
    j.data.assigned_employee_id = employee.id;
  });
  const auto item = item_of(with_all);
  EXPECT_EQ(item.customer_name, "Anna Maier");
  EXPECT_EQ(item.vehicle_label, "VW \u00B7 Golf \u00B7 B-AB 123");
  EXPECT_EQ(item.employee_name, "Ivo Kovač");

  const std::string text = job_list_item_text(item);
  // The text goes through fmt::format, so the doubled closing brace at its end stands for one.
  // Comparing the end of the item fixes the order of the added keys and shows that they directly
  // follow archived_at, the last key of the record.
  const std::string tail = fmt::format(
      R"("archived_at":null,"customer_name":"Anna Maier","vehicle_label":"VW · Golf · B-AB 123",)"
      R"("employee_name":"Ivo Kovač","allowed_transitions":["besichtigung","kalkulation","abgeschlossen","storniert"]}})");
  // Must stop the test when it fails: the sizes are unsigned, so a text shorter than the tail
  // would make the subtraction below wrap around and substr throw.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // rfind with position 0 can match only at the very start, so this is a prefix test: the record's
  // id opens the item.
  EXPECT_EQ(text.rfind(R"({"id":")", 0), 0U);

  // Rows of another organization are not found: null label and name; a missing customer is "".
  const auto elsewhere = db.add_organization("Zweitbetrieb");
  // The customer, vehicle and employee exist, but under the other organization's context, so the
  // checks below show that the lookup filters by organization and not merely by id.
  const auto stranger = make_customer(elsewhere, "Fremd", "Kunde");
  store::VehicleData their_car;
  their_car.make = "Opel";
  const auto their_vehicle =
      ok(in_tx([&](store::Transaction& tx) { return vehicle_create(tx, elsewhere, new_id(), their_car); }));
  const auto their_employee =
      ok(in_tx([&](store::Transaction& tx) { return employee_create(tx, elsewhere, new_id(), staff); }));
  // The row is inserted directly, so it can hold references into another organization. The
  // cancelled status also covers the case without next statuses.
  const Job bare = job("A-00002", JobStatus::storniert, [&](Job& j) {
    j.data.customer_id = stranger.id;
    j.data.vehicle_id = their_vehicle.id;
    j.data.assigned_employee_id = their_employee.id;
  });
  const auto lonely = item_of(bare);
  // Missing names must not drop the job from the list. A-00002 is the higher of the two numbers,
  // so it comes first, and its record is equal to what was inserted.
  EXPECT_EQ(list().front(), bare);
  EXPECT_EQ(lonely.customer_name, "");
  EXPECT_EQ(lonely.vehicle_label, std::nullopt);
  EXPECT_EQ(lonely.employee_name, std::nullopt);
  EXPECT_TRUE(lonely.allowed_transitions.empty());
  const std::string bare_text = job_list_item_text(lonely);
  // This string is not a format string, so a single closing brace is enough. An absent customer
  // name is written as an empty string, while the label and the employee name are written as null.
  EXPECT_NE(bare_text.find(R"("customer_name":"","vehicle_label":null,"employee_name":null,"allowed_transitions":[]})"),
            std::string::npos);

  // Nothing assigned at all.
  const auto unassigned = item_of(job("A-00003"));
  // The customer is still the fixture's owner, so the name is present even though the two optional
  // references are not set.
  EXPECT_EQ(unassigned.customer_name, "Anna Maier");
  EXPECT_EQ(unassigned.vehicle_label, std::nullopt);
  EXPECT_EQ(unassigned.employee_name, std::nullopt);
}

// The rows are inserted out of order, so the expected order cannot come from insertion. Comparing
// the numbers as plain text would put A-99999 before A-100001, because 9 sorts after 1; the longer
// number has to win first. The status filter keeps the same order, and a status or organization
// without jobs gives an empty list, not an error.
TEST_F(JobLists, ListIsNewestFirstAlsoPastFiveDigitsAndFiltersByStatus) {
  job("A-99999", JobStatus::eingeplant);
  job("A-00001");
  job("A-100000", JobStatus::eingeplant);
  job("A-100001");
  job("A-00042", JobStatus::eingeplant);
  EXPECT_EQ(numbers(list()), (std::vector<std::string>{"A-100001", "A-100000", "A-99999", "A-00042", "A-00001"}));
  EXPECT_EQ(numbers(list(JobStatus::eingeplant)), (std::vector<std::string>{"A-100000", "A-99999", "A-00042"}));
  EXPECT_TRUE(list(JobStatus::bezahlt).empty());
  EXPECT_TRUE(list(std::nullopt, db.add_organization("Leer").organization_id).empty());
}

// A job of another organization looks the same as an id that does not exist: the call succeeds
// with an empty optional. A caller therefore has to check both the result and the optional inside
// it.
TEST_F(JobLists, OneJobOnlyWithinItsOrganization) {
  const Job mine = job("A-00001");
  EXPECT_EQ(ok(find_job_item(db.store(), ctx.organization_id, mine.id))->job, mine);
  EXPECT_EQ(ok(find_job_item(db.store(), db.add_organization("Zweitbetrieb").organization_id, mine.id)), std::nullopt);
  EXPECT_EQ(ok(find_job_item(db.store(), ctx.organization_id, new_id())), std::nullopt);
}

// The period is 10 to 12 May; planned starts count from the 9th to the 13th (UTC), repair days
// from the 10th to the 12th, also when they span the period.
TEST_F(JobLists, CalendarTakesEachWayAJobMeetsThePeriodAndLeavesCancelledJobsOut) {
  const Date from = make_date(2024, 5, 10).value();
  const Date to = make_date(2024, 5, 12).value();
  auto instant = [](const char* text) { return parse_timestamp(text).value(); };
  auto day = [](int d) { return make_date(2024, 5, d).value(); };
  // The same idea as the table for the single-job check, but run through the stored rows and the
  // query, so the two sets of boundaries have to be kept in step.
  struct Case {
    const char* number;
    std::optional<Timestamp> start;
    std::optional<Date> repair_start;
    std::optional<Date> repair_end;
    bool shown;
  };
  // Numbers rise from row to row, which the building of the expected list relies on. A-00014 shows
  // that either kind of date is enough: its start on 1 April is far outside, but its repair from
  // 12 to 14 May touches the last day.
  const Case cases[] = {
      {"A-00001", instant("2024-05-09T00:00:00.000Z"), {}, {}, true},
      {"A-00002", instant("2024-05-08T23:59:59.999Z"), {}, {}, false},
      {"A-00003", instant("2024-05-13T23:59:59.999Z"), {}, {}, true},
      {"A-00004", instant("2024-05-14T00:00:00.000Z"), {}, {}, false},
      {"A-00005", {}, day(12), {}, true},
      {"A-00006", {}, day(13), {}, false},
      {"A-00007", {}, {}, day(10), true},
      {"A-00008", {}, {}, day(9), false},
      {"A-00009", {}, day(1), day(30), true},
      {"A-00010", {}, day(1), day(9), false},
      {"A-00011", {}, day(11), day(20), true},
      {"A-00012", {}, day(2), day(10), true},
      {"A-00013", {}, day(13), day(20), false},
      {"A-00014", instant("2024-04-01T08:00:00.000Z"), day(12), day(14), true},
      {"A-00015", {}, {}, {}, false},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    job(c.number, JobStatus::eingeplant, [&](Job& j) {
      j.data.scheduled_start = c.start;
      j.data.case_details.repair_start = c.repair_start;
      j.data.case_details.repair_end = c.repair_end;
    });
    // The answer lists the highest number first while the table counts upwards, so each shown
    // number goes to the front.
    if (c.shown) expected.insert(expected.begin(), c.number);
  }
  // Its start on 11 May lies inside the period, so the status alone keeps it out; it is
  // deliberately not added to the expected list.
  job("A-00016", JobStatus::storniert, [&](Job& j) { j.data.scheduled_start = instant("2024-05-11T08:00:00.000Z"); });
  // A paid job stays visible, which shows that the exclusion does not extend to this late status.
  // It has the highest number of the shown jobs and so goes to the front.
  job("A-00017", JobStatus::bezahlt, [&](Job& j) { j.data.case_details.repair_start = day(11); });
  expected.insert(expected.begin(), "A-00017");

  // Equality on the whole list catches a missing job, an extra one and a wrong order alike.
  EXPECT_EQ(numbers(jobs(calendar_jobs_answer(db.store(), ctx.organization_id, from, to))), expected);
  EXPECT_TRUE(jobs(calendar_jobs_answer(db.store(), db.add_organization("Leer").organization_id, from, to)).empty());
}

}  // namespace
}  // namespace korvanta::core
