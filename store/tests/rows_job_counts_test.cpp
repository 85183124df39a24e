/*
 * Tests the counts of a customer's and a vehicle's jobs, which leave out the given statuses and
 * stay within one organization. The tests insert jobs through the row writer and compare the
 * counts read back with what they added.
 */
#include "store/rows/job_counts.hpp"

#include <gtest/gtest.h>

#include "store/records/job.hpp"
#include "store/rows/record_row.hpp"
#include "store/tests/rows_fixture.hpp"

namespace korvanta::store {
namespace {

using testing::RowsFixture;
using testing::Tenant;

constexpr JobStatus kClosed[] = {JobStatus::bezahlt, JobStatus::storniert};

class JobCountsTest : public RowsFixture {
 protected:
  void add_job(const Tenant& tenant, JobStatus status, bool with_vehicle, bool archived = false) {
    Job job;
    job.id = new_id();
    job.organization_id = tenant.organization;
    // Raised before use, so the numbers run A-1, A-2 and on; gtest builds a new fixture for each
    // test, so they start over there.
    job.job_number = "A-" + std::to_string(++number_);
    job.status = status;
    job.data.customer_id = tenant.customer;
    if (with_vehicle) job.data.vehicle_id = tenant.vehicle;
    job.meta = meta_of(tenant);
    if (archived) job.meta.archived_at = job.meta.created_at;
    auto inserted = write([&](Transaction& tx) { return insert_row(tx, job); });
    ASSERT_TRUE(inserted) << inserted.error().message();
  }

  // The organization is `home` whatever tenant is passed, so passing `other` asks for a foreign
  // customer and vehicle inside the home organization.
  std::pair<std::uint64_t, std::uint64_t> counts(const Tenant& tenant) {
    auto result = read([&](Transaction& tx) -> Result<std::pair<std::uint64_t, std::uint64_t>> {
      return std::pair{TRY(count_jobs_of_customer(tx, home.organization, tenant.customer, kClosed)),
                       TRY(count_jobs_of_vehicle(tx, home.organization, tenant.vehicle, kClosed))};
    });
    EXPECT_TRUE(result) << result.error().message();
    // No test expects 99, so a failed read cannot pass as a real count.
    return result.value_or(std::pair{99, 99});
  }

  int number_ = 0;
};

TEST_F(JobCountsTest, JobsInTheLeftOutStatusesDoNotCountArchivedOnesDo) {
  add_job(home, JobStatus::bezahlt, true);
  add_job(home, JobStatus::storniert, true);
  EXPECT_EQ(counts(home), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));

  // Archived jobs count; one without the vehicle counts for the customer only.
  add_job(home, JobStatus::abgerechnet, true, true);
  add_job(home, JobStatus::anfrage, false);
  EXPECT_EQ(counts(home), (std::pair<std::uint64_t, std::uint64_t>{2, 1}));

  // Leaving nothing out counts every job.
  auto all = read([&](Transaction& tx) { return count_jobs_of_customer(tx, home.organization, home.customer, {}); });
  // The two closed jobs now join the archived one and the open one: 2 + 2 = 4.
  EXPECT_EQ(all.value_or(0), 4u);
}

TEST_F(JobCountsTest, JobsOfAnotherOrganizationNeverCount) {
  add_job(other, JobStatus::in_bearbeitung, true);
  EXPECT_EQ(counts(other), (std::pair<std::uint64_t, std::uint64_t>{0, 0})) << "asked in the home organization";
  auto theirs =
      read([&](Transaction& tx) { return count_jobs_of_customer(tx, other.organization, other.customer, kClosed); });
  EXPECT_EQ(theirs.value_or(0), 1u);
}

}  // namespace
}  // namespace korvanta::store
