// The reads of issued documents that every balance is made of: one document's inputs, and the same
// inputs as the period's lists read them beside each document.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/identifier_fmt.hpp"
#include "store/queries/issued_documents.hpp"
#include "store/tests/rows_fixture.hpp"

namespace korvanta::store {
namespace {

using testing::RowsFixture;
using testing::Tenant;

// Each row goes in through a plain INSERT with stated numbers, dates and amounts, so the reads are
// compared with figures written in the test itself and the code that issues documents takes no
// part.
class IssuedDocumentsTest : public RowsFixture {
 protected:
  void SetUp() override {
    RowsFixture::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the job
    // would be added to a half-built fixture.
    if (HasFatalFailure()) return;
    // Only `home` gets a job here, so `with_job` is used with `home` alone.
    add_tenant_job(home);
  }

  // Both `issue` and `pay` fill device_id from this. The query has no ORDER BY or LIMIT, so it
  // relies on the organization having a single device.
  std::string device_of(const Tenant& tenant) {
    return scalar(fmt::format("SELECT id FROM device WHERE organization_id = '{}'", tenant.organization));
  }

  // A document as issuing leaves its row; a cancellation negates the totals of the invoice it names.
  Identifier issue(const Tenant& tenant, std::string_view number, std::string_view issue_date, Money gross,
                   std::optional<Identifier> corrects = std::nullopt, bool with_job = false) {
    const Identifier id = new_id();
    // {8} fills both net and gross around a tax of 0, and {4} fills both dates. The doubled braces
    // come out as single ones, so the snapshot of R-1 is {"recipient":{"name":"Berg R-1"}}, the
    // same name as in recipient_name.
    exec(fmt::format(
        "INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, service_date, "
        "customer_id, job_id, corrects_document_id, currency, net_total, tax_total, gross_total, snapshot, "
        "snapshot_sha256, config_version, issued_at, issued_by, device_id, recipient_name) VALUES ('{0}', '{1}', "
        "'{2}', '{3}', '{4}', '{4}', '{5}', {6}, {7}, 'EUR', {8}, 0, {8}, '{{\"recipient\":{{\"name\":\"Berg {3}\"}}}}', "
        "'{9}', 1, '2026-01-01T00:00:00.000Z', '{10}', '{11}', 'Berg {3}')",
        id, tenant.organization, corrects ? "cancellation" : "invoice", number, issue_date, tenant.customer,
        with_job ? fmt::format("'{}'", tenant.job) : "NULL",
        corrects ? fmt::format("'{}'", *corrects) : "NULL", gross, std::string(64, '0'), tenant.actor,
        device_of(tenant)));
    return id;
  }

  // A reversal is a payment row of its own: the caller passes the negative amount and the id of
  // the payment it takes back.
  Identifier pay(const Tenant& tenant, const Identifier& document, Money amount,
                 std::optional<Identifier> reverses = std::nullopt) {
    const Identifier id = new_id();
    exec(fmt::format("INSERT INTO payment (id, organization_id, document_id, amount, method, received_on, "
                     "reverses_payment_id, recorded_at, recorded_by, device_id) VALUES ('{}', '{}', '{}', {}, "
                     "'cash', '2026-03-05', {}, '2026-03-05T10:00:00.000Z', '{}', '{}')",
                     id, tenant.organization, document, amount,
                     reverses ? fmt::format("'{}'", *reverses) : "NULL", tenant.actor, device_of(tenant)));
    return id;
  }
};

TEST_F(IssuedDocumentsTest, EveryReadOfADocumentsBalanceInputsAgrees) {
  const Identifier unpaid = issue(home, "R-1", "2026-03-01", 11900);
  const Identifier part_paid = issue(home, "R-2", "2026-03-01", 11900, std::nullopt, true);
  // Two payments, 4000 and 2000, must come out as one sum of 6000.
  pay(home, part_paid, 4000);
  pay(home, part_paid, 2000);
  const Identifier paid_back = issue(home, "R-3", "2026-03-02", 5000);
  // The inner call runs first and returns the id that the outer one reverses. 5000 and -5000 sum
  // to 0, so this invoice reads just like the unpaid one.
  pay(home, paid_back, -5000, pay(home, paid_back, 5000));
  const Identifier cancelled = issue(home, "R-4", "2026-03-02", 5000);
  const Identifier cancellation = issue(home, "S-4", "2026-03-03", -5000, cancelled);
  // Same number, date and gross as `unpaid`, so only the organization can tell the two apart.
  const Identifier elsewhere = issue(other, "R-1", "2026-03-01", 11900);

  // The first value is the payment sum, the second whether a cancellation names the document. The
  // flag sits on R-4, the invoice that was cancelled, and not on S-4, which cancels it.
  const std::map<Identifier, BalanceInputs> expected{
      {unpaid, {0, false}},      {part_paid, {6000, false}},   {paid_back, {0, false}},
      {cancelled, {0, true}},    {cancellation, {0, false}},
  };
  for (const auto& [id, inputs] : expected) {
    auto found = find_balance_inputs(db(), home.organization, id);
    ASSERT_TRUE(found) << found.error().message();
    EXPECT_EQ(*found, inputs) << uuid_string(id);
  }

  auto figures = list_document_figures(db(), home.organization, Date{2026, 3, 1}, Date{2026, 3, 31});
  ASSERT_TRUE(figures) << figures.error().message();
  std::vector<std::string> numbers;
  for (const auto& figure : *figures) {
    numbers.push_back(figure.head.document_number);
    // `at` throws for an id outside the map, so a document of the other organization in the list
    // fails the test instead of being passed over.
    EXPECT_EQ(figure.balance, expected.at(figure.head.id)) << figure.head.document_number;
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"R-1", "R-2", "R-3", "R-4", "S-4"}));

  // The start screen's invoices are those that no cancellation names; a settled one is the
  // caller's to leave out.
  auto invoices = list_uncancelled_invoices(db(), home.organization);
  ASSERT_TRUE(invoices) << invoices.error().message();
  std::vector<std::pair<std::string, Money>> paid;
  for (const auto& invoice : *invoices) paid.emplace_back(invoice.head.document_number, invoice.paid);
  // R-4 is missing because S-4 names it, and S-4 because it is no invoice. R-3 stays with 0 after
  // its reversal.
  EXPECT_EQ(paid, (std::vector<std::pair<std::string, Money>>{{"R-1", 0}, {"R-2", 6000}, {"R-3", 0}}));
  // The caller's rule is asked with each one's gross total and payment sum, and keeps what it takes.
  std::vector<std::pair<Money, Money>> asked;
  auto untouched = list_uncancelled_invoices(db(), home.organization, [&](Money gross, Money sum) -> Result<bool> {
    asked.emplace_back(gross, sum);
    return sum == 0;
  });
  ASSERT_TRUE(untouched) << untouched.error().message();
  ASSERT_EQ(untouched->size(), 2u);
  EXPECT_EQ((*untouched)[0].head.document_number, "R-1");
  EXPECT_EQ((*untouched)[1].head.document_number, "R-3");
  // The rule is asked about R-1, R-2 and R-3 only: cancelled invoices and cancellations are gone
  // before it is called.
  EXPECT_EQ(asked.size(), 3u);

  // Another organization's document is not found, not answered with nothing owed.
  auto foreign = find_balance_inputs(db(), home.organization, elsewhere);
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().message(), fmt::format("issued_document {} not found", uuid_string(elsewhere)));
}

// The customers' kinds and the jobs' damage types are read once for all the documents that name
// them, not beside each document: every document still gets its own.
TEST_F(IssuedDocumentsTest, FiguresTakeTheirCustomersKindAndTheirJobsDamageType) {
  exec(fmt::format("UPDATE job SET damage_type = 'Hagel', version = 2 WHERE id = '{}'", home.job));
  // R-1 and R-3 share the one job with R-2 between them, so a value carried over from the previous
  // row would show up at R-2.
  issue(home, "R-1", "2026-03-01", 1000, std::nullopt, true);
  issue(home, "R-2", "2026-03-02", 1000);
  issue(home, "R-3", "2026-03-03", 1000, std::nullopt, true);
  auto figures = list_document_figures(db(), home.organization, Date{2026, 3, 1}, Date{2026, 3, 31});
  ASSERT_TRUE(figures) << figures.error().message();
  using Owners = std::pair<std::optional<CustomerKind>, std::optional<std::string>>;
  std::vector<Owners> owners;
  for (const auto& figure : *figures) owners.emplace_back(figure.customer_kind, figure.damage_type);
  EXPECT_EQ(owners, (std::vector<Owners>{{CustomerKind::business, "Hagel"},
                                         {CustomerKind::business, std::nullopt},
                                         {CustomerKind::business, "Hagel"}}));
}

TEST_F(IssuedDocumentsTest, AJobsOpenInvoicesLeaveOutCancelledOnesAndCancellations) {
  // Rows are inserted out of order on purpose of the comparison below: R-9 goes in before R-10,
  // which has the earlier date, and before R-11, which shares its date.
  const Identifier later = issue(home, "R-9", "2026-03-02", 1000, std::nullopt, true);
  const Identifier first = issue(home, "R-10", "2026-03-01", 1000, std::nullopt, true);
  const Identifier same_day = issue(home, "R-11", "2026-03-02", 1000, std::nullopt, true);
  const Identifier cancelled = issue(home, "R-12", "2026-03-01", 1000, std::nullopt, true);
  // The cancellation carries the job as well, so it has to be left out for its kind, not for lack
  // of a job.
  issue(home, "S-12", "2026-03-03", -1000, cancelled, true);
  issue(home, "R-13", "2026-03-01", 1000);  // no job

  auto open = list_open_invoices_of_job(db(), home.organization, home.job);
  ASSERT_TRUE(open) << open.error().message();
  // Equal issue dates by number as text: R-11 before R-9.
  EXPECT_EQ(*open, (std::vector<Identifier>{first, same_day, later}));
  auto cancelling = find_cancellation_of(db(), home.organization, cancelled);
  // The outer test is that the read succeeded, the inner one that it found a cancellation; the
  // next line dereferences both.
  ASSERT_TRUE(cancelling && *cancelling);
  EXPECT_EQ(scalar(fmt::format("SELECT document_number FROM issued_document WHERE id = '{}'", **cancelling)), "S-12");
  // An invoice that nothing cancels is a successful read with an empty value, not an error.
  EXPECT_EQ(find_cancellation_of(db(), home.organization, first).value(), std::nullopt);
}

}  // namespace
}  // namespace korvanta::store
