// How jobs are shown: the list item with its names, label and next statuses, the order of the job
// list past five digits, the status filter, one job, and the calendar.
#include "core/job_list.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/identifier.hpp"
#include "core/customer.hpp"
#include "core/employee.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/vehicle.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {
namespace {

using store::Job;
using store::JobStatus;

template <class T>
T ok(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().message());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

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

class JobLists : public ::testing::Test {
 protected:
  testing::FrameDatabase db;
  store::OperationContext ctx = db.context();
  store::Customer owner = make_customer(ctx, "Anna", "Maier");

  template <class Action>
  auto in_tx(Action&& action) {
    return store::write_transaction(db.store(), std::forward<Action>(action));
  }
  store::Customer make_customer(const store::OperationContext& context, std::string first, std::string last) {
    store::CustomerData data;
    data.first_name = std::move(first);
    data.last_name = std::move(last);
    data.country_code = "DE";
    return ok(in_tx([&](store::Transaction& tx) { return customer_create(tx, context, new_id(), data); }));
  }

  // A row written straight into the table, so that numbers and statuses can be anything.
  Job job(std::string number, JobStatus status = JobStatus::anfrage, const Identifier* customer = nullptr) {
    Job job;
    job.id = new_id();
    job.organization_id = ctx.organization_id;
    job.job_number = std::move(number);
    job.status = status;
    job.data.customer_id = customer ? *customer : owner.id;
    job.meta = new_record_meta(ctx.at, ctx.actor_id);
    ok(in_tx([&](store::Transaction& tx) { return store::insert_row(tx, job); }));
    return job;
  }

  std::vector<std::string> numbers(const std::vector<JobListItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.job.job_number);
    return out;
  }
};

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

  Job with_all = job("A-00001");
  with_all.data.vehicle_id = vehicle.id;
  with_all.data.assigned_employee_id = employee.id;
  const auto item = ok(job_list_item(db.store(), ctx.organization_id, with_all));
  EXPECT_EQ(item.customer_name, "Anna Maier");
  EXPECT_EQ(item.vehicle_label, "VW \u00B7 Golf \u00B7 B-AB 123");
  EXPECT_EQ(item.employee_name, "Ivo Kovač");

  const std::string text = job_list_item_text(item);
  const std::string tail = fmt::format(
      R"("archived_at":null,"customer_name":"Anna Maier","vehicle_label":"VW · Golf · B-AB 123",)"
      R"("employee_name":"Ivo Kovač","allowed_transitions":["besichtigung","kalkulation","abgeschlossen","storniert"]}})");
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(text.rfind(R"({"id":")", 0), 0U);

  // Nothing assigned, or the rows not found: null label and name; a missing customer is "".
  const auto stranger = make_customer(db.add_organization("Zweitbetrieb"), "Fremd", "Kunde");
  Job bare = job("A-00002", JobStatus::storniert, &stranger.id);
  bare.data.vehicle_id = new_id();
  bare.data.assigned_employee_id = new_id();
  const auto lonely = ok(job_list_item(db.store(), ctx.organization_id, bare));
  EXPECT_EQ(lonely.customer_name, "");
  EXPECT_EQ(lonely.vehicle_label, std::nullopt);
  EXPECT_EQ(lonely.employee_name, std::nullopt);
  EXPECT_TRUE(lonely.allowed_transitions.empty());
  const std::string bare_text = job_list_item_text(lonely);
  EXPECT_NE(bare_text.find(R"("customer_name":"","vehicle_label":null,"employee_name":null,"allowed_transitions":[]})"),
            std::string::npos);
}

TEST_F(JobLists, ListIsNewestFirstAlsoPastFiveDigitsAndFiltersByStatus) {
  job("A-99999", JobStatus::eingeplant);
  job("A-00001");
  job("A-100000", JobStatus::eingeplant);
  job("A-100001");
  job("A-00042", JobStatus::eingeplant);
  EXPECT_EQ(numbers(ok(list_job_items(db.store(), ctx.organization_id, std::nullopt))),
            (std::vector<std::string>{"A-100001", "A-100000", "A-99999", "A-00042", "A-00001"}));
  EXPECT_EQ(numbers(ok(list_job_items(db.store(), ctx.organization_id, JobStatus::eingeplant))),
            (std::vector<std::string>{"A-100000", "A-99999", "A-00042"}));
  EXPECT_TRUE(ok(list_job_items(db.store(), ctx.organization_id, JobStatus::bezahlt)).empty());
  EXPECT_TRUE(ok(list_job_items(db.store(), db.add_organization("Leer").organization_id, std::nullopt)).empty());
}

TEST_F(JobLists, OneJobOnlyWithinItsOrganization) {
  const Job mine = job("A-00001");
  EXPECT_EQ(ok(find_job_item(db.store(), ctx.organization_id, mine.id))->job, mine);
  EXPECT_EQ(ok(find_job_item(db.store(), db.add_organization("Zweitbetrieb").organization_id, mine.id)), std::nullopt);
  EXPECT_EQ(ok(find_job_item(db.store(), ctx.organization_id, new_id())), std::nullopt);
}

TEST_F(JobLists, CalendarLeavesCancelledJobsOutAndKeepsTheListOrder) {
  const Date from = make_date(2024, 5, 10).value();
  const Date to = make_date(2024, 5, 12).value();
  auto plan = [&](const Job& job, const char* start) {
    db.exec(fmt::format("UPDATE job SET scheduled_start = '{}', version = version + 1 WHERE id = '{}'", start,
                        uuid_string(job.id)));
  };
  plan(job("A-00001"), "2024-05-09T23:30:00.000Z");
  plan(job("A-00002", JobStatus::storniert), "2024-05-11T08:00:00.000Z");
  plan(job("A-00003", JobStatus::bezahlt), "2024-05-13T08:00:00.000Z");
  plan(job("A-00004"), "2024-05-14T00:00:00.000Z");
  job("A-00005");
  EXPECT_EQ(numbers(ok(calendar_job_items(db.store(), ctx.organization_id, from, to))),
            (std::vector<std::string>{"A-00003", "A-00001"}));
}

}  // namespace
}  // namespace korvanta::core
