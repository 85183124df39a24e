// The draft actions as their commands run them: each in a write transaction of its own on a store
// with a workspace, one customer and jobs written directly.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "base/tests/zone_scope.hpp"
#include "core/customer_service.hpp"
#include "core/invoice/draft_service.hpp"
#include "core/invoice/draft_view.hpp"
#include "core/invoice/settings_service.hpp"
#include "core/pdr/calculation_service.hpp"
#include "core/pdr/draft_from_calculation.hpp"
#include "core/pdr/job_calculation.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/ok.hpp"
#include "store/records/job.hpp"
#include "store/records/panel_pricing_json.hpp"
#include "store/records/record_json.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::invoice {
namespace {

Decimal dec(std::string_view text) { return Decimal::parse(text).value(); }

// The default description makes a line that passes validation; a blank one, as in line(" "), is
// the shortest way to a draft whose content is refused.
store::DraftLine line(std::string_view description = "Dach ausbeulen") {
  return {.description = std::string(description), .quantity = dec("1"), .unit_price = 25000,
          .discount_percent = dec("0"), .tax_code = "S19"};
}

// Turns a result into one comparable string: the message on failure, otherwise "ok" followed by
// the whole record as JSON. Tests that compare two answers use it, because error_of reduces a
// success to a bare "ok".
template <class T>
std::string outcome(const Result<T>& result) {
  if (!result) return result.error().message();
  // A void result has no value to serialise, so that branch must be discarded at compile time.
  if constexpr (std::is_void_v<T>) {
    return "ok";
  } else {
    return "ok " + to_compact_text(OrderedJson(*result));
  }
}

using testing::error_of;

// Gives each test its own store with one customer. The helpers run an action in a transaction and
// hand back its result, so a test can look at refusals as well as successes; the setup helpers
// call value() instead, because they are expected to succeed.
class InvoiceDrafts : public ::testing::Test {
 protected:
  void SetUp() override { customer = add_customer("Maier"); }

  const store::OperationContext& context() { return db.context(); }

  // Commits or fails on its own at each call, so the steps of a test build on what earlier steps
  // stored.
  template <class F>
  auto write(F&& f) {
    return store::write_transaction(db.store(), [&](store::Transaction& tx) { return f(tx); });
  }

  Identifier add_customer(std::string last_name) {
    store::CustomerData data;
    data.first_name = "Anna";
    data.last_name = std::move(last_name);
    data.country_code = "DE";
    return write([&](store::Transaction& tx) { return customer_create(tx, context(), new_id(), data); }).value().id;
  }

  // Straight into the row: archiving through the action is refused while the customer has open jobs.
  void archive(const Identifier& id) {
    db.exec("UPDATE customer SET archived_at = '2026-01-01T00:00:00.000Z', version = version + 1 WHERE id = '" +
            uuid_string(id) + "'");
  }

  // Writes the row directly, which lets a test start from a status such as storniert or bezahlt
  // without walking a job through the steps before it. The customer is a parameter because one
  // test needs a job that belongs to somebody else.
  Identifier add_job(store::JobStatus status, const Identifier& of, std::optional<Date> repair_end = std::nullopt) {
    store::Job job;
    job.id = new_id();
    job.organization_id = context().organization_id;
    // The counter is raised first, so the first job of a test is A-00001; the list test relies on
    // that number.
    job.job_number = fmt::format("A-{:05}", ++jobs);
    job.status = status;
    job.data.customer_id = of;
    job.data.case_details.repair_end = repair_end;
    job.meta = new_record_meta(context().at, context().actor_id);
    write([&](store::Transaction& tx) { return store::insert_row(tx, job); }).value();
    return job.id;
  }

  // The default is one valid line for the fixture's customer, without job, notes or payment terms.
  store::InvoiceDraftData data(std::vector<store::DraftLine> lines = {line()}) {
    store::InvoiceDraftData d;
    d.customer_id = customer;
    d.lines = std::move(lines);
    return d;
  }

  // The default operation id is evaluated anew at each call, so calls without one are separate
  // operations. Passing the same id twice is how the tests ask for a replay.
  Result<store::InvoiceDraft> create(store::InvoiceDraftData d, const Identifier& op = new_id()) {
    return write([&](store::Transaction& tx) { return invoice_draft_create(tx, context(), op, std::move(d)); });
  }
  Result<store::InvoiceDraft> update(const Identifier& id, std::uint64_t version, store::InvoiceDraftData d,
                                     const Identifier& op = new_id()) {
    return write([&](store::Transaction& tx) { return invoice_draft_update(tx, context(), op, id, version, std::move(d)); });
  }
  // The version is the one the caller believes to be current, and it is compared with the stored
  // one, as in update().
  Result<void> discard(const Identifier& id, std::uint64_t version, const Identifier& op = new_id()) {
    return write([&](store::Transaction& tx) { return invoice_draft_discard(tx, context(), op, id, version); });
  }

  // The rows a failed action must not leave: drafts, changes and applied operations.
  std::int64_t traces() { return db.count("invoice_draft") + db.frame_rows(); }

  testing::FrameDatabase db;
  Identifier customer;
  int jobs = 0;
};

TEST_F(InvoiceDrafts, CreateChecksTheReferencesBeforeTheContentAndLeavesNothingOnFailure) {
  const Identifier archived = add_customer("Alt");
  archive(archived);
  const Identifier other_customer = add_customer("Huber");
  // Starts from blank content, so a case that reports a reference error also proves that the
  // references were looked at before the lines.
  const auto with = [&](auto change) {
    store::InvoiceDraftData d = data({line(" ")});  // invalid: the references must be refused first
    change(d);
    return d;
  };
  const Identifier missing = new_id();
  struct Case {
    const char* what;
    store::InvoiceDraftData data;
    std::string error;
  };
  // The initialisers run while the table is built, including the add_job call, so its row exists
  // before the loop takes its first count.
  const Case cases[] = {
      {"no such customer", with([&](auto& d) { d.customer_id = missing; }), fmt::format("customer {} not found", uuid_string(missing))},
      {"an archived customer", with([&](auto& d) { d.customer_id = archived; }), "business rule violated: customer_archived"},
      {"no such job", with([&](auto& d) { d.job_id = missing; }), fmt::format("job {} not found", uuid_string(missing))},
      {"a cancelled job", with([&](auto& d) { d.job_id = add_job(store::JobStatus::storniert, customer); }),
       "business rule violated: job_cancelled"},
      {"then the content", with([](auto&) {}), "validation failed: lines.description: required"},
  };
  for (const auto& c : cases) {
    // Taken per case: a refused create must leave the number of drafts, changes and applied
    // operations as it was.
    const auto before = traces();
    EXPECT_EQ(error_of(create(c.data)), c.error) << c.what;
    EXPECT_EQ(traces(), before) << c.what;
  }
  // A job of another customer and a paid job are accepted.
  EXPECT_EQ(error_of(create(with([&](auto& d) {
              // Replaces the blank line from with(), since this draft is meant to be accepted.
              d.lines = {line()};
              d.job_id = add_job(store::JobStatus::bezahlt, other_customer);
            }))),
            "ok");
}

TEST_F(InvoiceDrafts, WhatIsStoredIsWhatValidationReturned) {
  // Each field has a form that validation rewrites or must leave alone. The outer blanks of the
  // description go while the blank after its newline stays, 2.50000 becomes 2.5, -0 becomes 0, the
  // blank unit becomes null, and the negative price is kept.
  store::InvoiceDraftData d = data({{.description = " Tür\n hinten ", .quantity = dec("2.50000"), .unit = "  ",
                                     .unit_price = -5, .discount_percent = dec("-0"), .tax_code = " S7 "}});
  d.customer_notes = " \t";
  d.service_date = Date{2026, 3, 5};
  // Zero days is a value of its own and must be stored as 0, not as null.
  d.payment_terms_days = 0;
  auto draft = create(d);
  ASSERT_TRUE(draft) << draft.error().message();
  const std::string text = store::record_text(*draft);
  // Pins the complete text including field order, so adding, renaming or moving a field of the
  // draft fails here. Doubled braces are literal ones for fmt, and the \n inside the raw string is
  // the JSON escape, not a line break.
  EXPECT_EQ(text, fmt::format(R"({{"id":"{}","organization_id":"{}","status":"open","issued_document_id":null,)"
                              R"("customer_id":"{}","job_id":null,"service_date":"2026-03-05",)"
                              R"("lines":[{{"description":"Tür\n hinten","quantity":"2.5","unit":null,"unit_price":-5,)"
                              R"("discount_percent":"0","tax_code":"S7"}}],"customer_notes":null,"payment_terms_days":0,)"
                              R"("version":1,"created_at":"{}","updated_at":"{}","created_by":"{}","updated_by":"{}",)"
                              R"("archived_at":null}})",
                              uuid_string(draft->id), uuid_string(context().organization_id), uuid_string(customer),
                              fmt_timestamp(context().at), fmt_timestamp(context().at), uuid_string(context().actor_id),
                              uuid_string(context().actor_id)));
  // The lines live in one JSON column, written in the same form as inside the record text.
  EXPECT_EQ(db.text("SELECT lines FROM invoice_draft"),
            R"([{"description":"Tür\n hinten","quantity":"2.5","unit":null,"unit_price":-5,"discount_percent":"0","tax_code":"S7"}])");
  // The row reads back as the answer, and so does the change payload.
  auto stored = store::read_transaction(db.store(), [&](store::Transaction& tx) {
    return store::find_record<store::InvoiceDraft>(tx, context().organization_id, draft->id);
  });
  // Two layers are checked: the read succeeded, and it found a row.
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ(**stored, *draft);
  EXPECT_EQ(db.text("SELECT payload FROM sync_outbox WHERE entity_type = 'invoice_draft'"),
            to_compact_text(Json(OrderedJson(*draft))));
}

// The draft is at version 2 after the first update. The updates in the table carry blank content,
// so getting the version error shows that the version is compared before the content is validated.
TEST_F(InvoiceDrafts, UpdateAndDiscardCheckTheDraftThenItsVersion) {
  const Identifier draft = create(data()).value().id;
  ASSERT_EQ(error_of(update(draft, 1, data({line("zwei")}))), "ok");
  const Identifier missing = new_id();
  const std::string stale =
      fmt::format("invoice_draft {} was modified concurrently (expected version 1, current version 2)", uuid_string(draft));
  struct Case {
    const char* what;
    Identifier id;
    std::uint64_t version;
    std::string error;
  };
  // An expected version ahead of the stored one is refused like a stale one: 1 and 3 both fail
  // against 2.
  const Case cases[] = {
      {"no such draft", missing, 1, fmt::format("invoice_draft {} not found", uuid_string(missing))},
      {"a stale version", draft, 1, stale},
      {"a version ahead", draft, 3,
       fmt::format("invoice_draft {} was modified concurrently (expected version 3, current version 2)", uuid_string(draft))},
  };
  for (const auto& c : cases) {
    const auto before = traces();
    EXPECT_EQ(error_of(update(c.id, c.version, data({line(" ")}))), c.error) << c.what;
    EXPECT_EQ(error_of(discard(c.id, c.version)), c.error) << c.what;
    EXPECT_EQ(traces(), before) << c.what;
  }
  // An issued draft is refused as such, before its version.
  db.exec("PRAGMA foreign_keys = OFF");
  // The new document id points to no row, which is why foreign keys are switched off first.
  // Setting the columns by hand reaches the issued state without going through invoicing.
  db.exec("UPDATE invoice_draft SET status = 'issued', issued_document_id = '" + uuid_string(new_id()) +
          "', version = 3 WHERE id = '" + uuid_string(draft) + "'");
  // Both expected versions, 1 here and 7 below, are wrong against the stored 3, yet the answer is
  // the rule and not the conflict.
  EXPECT_EQ(error_of(update(draft, 1, data())), "business rule violated: draft_already_issued");
  EXPECT_EQ(error_of(discard(draft, 7)), "business rule violated: draft_already_issued");
}

// The customer is archived and later the job cancelled beneath an existing draft. An update that
// keeps both references still works; changing either one brings both under the checks again.
// Refused updates do not raise the version, so the calls after the first success keep expecting 2.
TEST_F(InvoiceDrafts, UpdateLooksAtTheReferencesOnlyWhenTheyChange) {
  const Identifier job = add_job(store::JobStatus::in_bearbeitung, customer);
  store::InvoiceDraftData d = data();
  d.job_id = job;
  const store::InvoiceDraft draft = create(d).value();
  archive(customer);
  // Unchanged customer and job: the archived customer is not looked at, and the content is.
  EXPECT_EQ(error_of(update(draft.id, 1, d)), "ok");
  store::InvoiceDraftData invalid = d;
  invalid.lines = {line(" ")};
  // Leaving the references unchecked does not skip validation of the lines.
  EXPECT_EQ(error_of(update(draft.id, 2, invalid)), "validation failed: lines.description: required");
  // Removing the job checks the unchanged customer again.
  store::InvoiceDraftData without_job = d;
  without_job.job_id.reset();
  EXPECT_EQ(error_of(update(draft.id, 2, without_job)), "business rule violated: customer_archived");
  // Another customer checks the unchanged job again.
  const Identifier other = add_customer("Huber");
  // Cancelled by SQL after the draft was made, because a draft cannot be created for a job that is
  // already cancelled.
  db.exec("UPDATE job SET status = 'storniert', version = version + 1 WHERE id = '" + uuid_string(job) + "'");
  store::InvoiceDraftData other_customer = d;
  other_customer.customer_id = other;
  EXPECT_EQ(error_of(update(draft.id, 2, other_customer)), "business rule violated: job_cancelled");

  // By now the customer is archived and the job cancelled, and the update still passes because it
  // names the same two.
  auto updated = update(draft.id, 2, d);
  ASSERT_TRUE(updated);
  // Create gave version 1, the first update 2 and this one 3; the three refusals in between count
  // for nothing.
  EXPECT_EQ(updated->meta.version, 3u);
  EXPECT_EQ(updated->meta.created_at, draft.meta.created_at);
  EXPECT_EQ(db.scalar("SELECT count(*) FROM audit_log WHERE entity_type = 'invoice_draft' AND entity_version = 3 AND action = 'updated'"), 1);
}

// A delete needs a version that follows the last stored one: the draft is at 2, so the change and
// the audit entry carry 3 although no row holds that version.
TEST_F(InvoiceDrafts, ADiscardDeletesTheRowAndRecordsADeleteAtTheNextVersion) {
  const Identifier draft = create(data()).value().id;
  ASSERT_EQ(error_of(update(draft, 1, data())), "ok");
  const Identifier op = new_id();
  ASSERT_EQ(error_of(discard(draft, 2, op)), "ok");
  EXPECT_EQ(db.count("invoice_draft"), 0);
  // Limits the queries to what the discard itself wrote, leaving out the rows of the create and
  // the update.
  const std::string where = " WHERE operation_id = '" + uuid_string(op) + "'";
  // The delete payload carries the id alone. It is a JSON text held in a column, hence the escaped
  // quotes.
  EXPECT_EQ(to_compact_text(db.rows("SELECT operation, entity_version, payload FROM sync_outbox" + where)),
            fmt::format(R"([{{"entity_version":3,"operation":"delete","payload":"{{\"id\":\"{}\"}}"}}])", uuid_string(draft)));
  EXPECT_EQ(to_compact_text(db.rows("SELECT action, entity_version, details FROM audit_log" + where)),
            R"([{"action":"deleted","details":"null","entity_version":3}])");
  // A discard has no result, which is stored as the JSON text null.
  EXPECT_EQ(db.text("SELECT result FROM applied_operation" + where), "null");
  // The repeat answers the same, although the draft is gone.
  const auto before = traces();
  // The operation id has to be recognised before the draft is looked up, otherwise the repeat
  // would answer that the draft is not found.
  EXPECT_EQ(error_of(discard(draft, 2, op)), "ok");
  EXPECT_EQ(traces(), before);
}

// The draft has moved to version 2 when the create is repeated, and the answer must still be the
// record at version 1. Reusing the id with other content, or for another action, is an error
// rather than a replay.
TEST_F(InvoiceDrafts, AReplayAnswersTheFirstResultEvenAfterLaterChanges) {
  const Identifier op = new_id();
  const store::InvoiceDraft first = create(data(), op).value();
  ASSERT_EQ(error_of(update(first.id, 1, data({line("zwei")}))), "ok");
  const auto before = traces();
  // Compares the full JSON, since a bare "ok" would not tell the first result from the current
  // one.
  EXPECT_EQ(outcome(create(data(), op)), outcome(Result<store::InvoiceDraft>(first)));
  EXPECT_EQ(traces(), before);
  EXPECT_EQ(error_of(create(data({line("anders")}), op)),
            fmt::format("operation {} was already applied with a different request", uuid_string(op)));
  // The id belongs to a create, so an update under it is refused even though its draft, version
  // and content are valid.
  EXPECT_EQ(error_of(update(first.id, 2, data(), op)),
            fmt::format("operation {} was already applied with a different request", uuid_string(op)));
}

TEST_F(InvoiceDrafts, TheListHoldsOpenDraftsMostRecentlyUpdatedFirstWithTheirNames) {
  const Identifier job = add_job(store::JobStatus::abgeschlossen, customer);
  store::InvoiceDraftData with_job = data();
  with_job.job_id = job;
  const Identifier a = create(with_job).value().id;
  const Identifier b = create(data()).value().id;
  // Condenses the list into one string of label, customer name and job number, so order and
  // content are compared together; a draft without a job shows a dash.
  const auto listed = [&] {
    auto items = list_open_draft_items(db.store().connection, context().organization_id).value();
    std::string text;
    for (const auto& item : items) {
      text += (item.draft.id == a ? "A " : "B ") + item.customer_name + " " + item.job_number.value_or("-") + "; ";
    }
    return text;
  };
  // Both drafts were created at the fixture's single operation time, so the order is forced by
  // setting distinct times.
  db.exec("UPDATE invoice_draft SET updated_at = '2030-01-01T00:00:00.000Z', version = version + 1 WHERE id = '" + uuid_string(a) + "'");
  EXPECT_EQ(listed(), "A Anna Maier A-00001; B Anna Maier -; ");
  db.exec("UPDATE invoice_draft SET updated_at = '2031-01-01T00:00:00.000Z', version = version + 1 WHERE id = '" + uuid_string(b) + "'");
  EXPECT_EQ(listed(), "B Anna Maier -; A Anna Maier A-00001; ");
  // A business customer without a company name has an empty name.
  db.exec("UPDATE customer SET kind = 'business', company_name = NULL, version = version + 1");
  // The two blanks after each label enclose the empty name.
  EXPECT_EQ(listed(), "B  -; A  A-00001; ");

  auto item = find_draft_item(db.store().connection, context().organization_id, a).value();
  ASSERT_TRUE(item);
  const std::string text = to_compact_text(write_draft_list_item(*item));
  // The list item is the draft's own text with the two names appended at the end.
  EXPECT_TRUE(text.ends_with(R"("archived_at":null,"customer_name":"","job_number":"A-00001"})")) << text;
  // An unknown id is an empty answer, not an error.
  EXPECT_FALSE(find_draft_item(db.store().connection, context().organization_id, new_id()).value());
}

// ---- Draft from a saved calculation -----------------------------------------------------------

constexpr std::string_view kConfig =
    R"({"issuer":{"name":"D","street":"W","postal_code":"1","city":"C","country_code":"DE","vat_id":"DE1"},)"
    R"("tax_codes":[{"code":"S19","label":"USt","rate_percent":"19","treatment":"taxable"}],"tax_rounding":"per_line",)"
    R"("invoice_series":{"series":"i","prefix":"R","width":4,"yearly_reset":false},)"
    R"("cancellation_series":{"series":"c","prefix":"S","width":4,"yearly_reset":false},"payment_terms_days":14})";

// One panel at a price, or no panel at all: nothing to bill.
std::string calculation_text(std::optional<Money> amount) {
  // An amount gives one panel at that fixed price; without one the panel list is empty, which
  // saves as a calculation but has nothing to bill. The surcharges below are zero and the
  // consumables are off, so the price reaches the draft line unchanged.
  const std::string panels =
      amount ? fmt::format(R"([{{"panel":"dach","aluminium":false,"adhesive":false,"dent_count":3,)"
                           R"("pricing":{{"kind":"price","amount":{}}},"note":null}}])",
                           *amount)
             : "[]";
  return fmt::format(
      R"({{"labour_unit":"hours","hourly_rate":9000,"aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0",)"
      R"("consumables_percent":"0","apply_consumables":false,"panels":{},"items":[]}})",
      panels);
}

// Reuses the customer and the draft helpers. SetUp does not configure invoicing, and the order
// test depends on that: it expects the refusal first and calls configure() afterwards.
class DraftFromCalculation : public InvoiceDrafts {
 protected:
  // Passes no expected version, which stands for a configuration that does not exist yet, so it is
  // called once per test.
  void configure() {
    write([&](store::Transaction& tx) {
      return invoicing_config_update(tx, context(), new_id(), std::nullopt,
                                     from_json_text<store::InvoicingConfig>(kConfig).value());
    }).value();
  }
  // The first save of a job passes no expected version; a later one must name the current version,
  // as with 1 when replacing the first calculation.
  void save(const Identifier& job, std::optional<Money> amount, std::optional<std::uint64_t> expected = std::nullopt) {
    const auto data = from_json_text<store::CalculationData>(calculation_text(amount)).value();
    write([&](store::Transaction& tx) { return pdr::job_calculation_save(tx, context(), new_id(), job, expected, data); })
        .value();
  }
  Result<store::InvoiceDraft> to_draft(const Identifier& job, std::string_view tax_code, const Identifier& op = new_id(),
                                       std::optional<Timestamp> at = std::nullopt) {
    // Copies the shared context so that another time affects this one operation and not the rest
    // of the test.
    store::OperationContext when = context();
    if (at) when.at = *at;
    return write([&](store::Transaction& tx) { return pdr::job_calculation_to_draft(tx, when, op, job, tax_code); });
  }
};

// Each step removes the cause of the refusal before it, so the next check in line becomes visible.
// The statements therefore depend on their order.
TEST_F(DraftFromCalculation, ChecksInTheirOrder) {
  const Identifier cancelled = add_job(store::JobStatus::storniert, customer);
  const Identifier open = add_job(store::JobStatus::kalkulation, customer);
  const Identifier missing = new_id();
  EXPECT_EQ(error_of(to_draft(missing, "S19")), fmt::format("job {} not found", uuid_string(missing)));
  EXPECT_EQ(error_of(to_draft(cancelled, "S19")), "business rule violated: job_cancelled");
  EXPECT_EQ(error_of(to_draft(open, "S19")), "business rule violated: invoicing_not_configured");
  configure();
  // The tax code is matched as sent: the leading blank makes it unknown. The job has no
  // calculation yet, so the code is checked before the calculation.
  EXPECT_EQ(error_of(to_draft(open, " S19")), "validation failed: tax_code: unknown");
  EXPECT_EQ(error_of(to_draft(open, "S19")), "business rule violated: calculation_missing");
  save(open, std::nullopt);
  EXPECT_EQ(error_of(to_draft(open, "S19")), "business rule violated: calculation_empty");
  EXPECT_EQ(db.count("invoice_draft"), 0);
}

TEST_F(DraftFromCalculation, MakesADraftOfTheJobWithTheCalculationInItsAuditEntry) {
  configure();
  const Identifier job = add_job(store::JobStatus::kalkulation, customer, Date{2026, 4, 30});
  save(job, 15000);
  // Replaces version 1 with version 2 at another price. The 17000 in the line and the calculation
  // version 2 in the audit entry then show that the current calculation was used.
  save(job, 17000, 1);
  const Identifier op = new_id();
  auto draft = to_draft(job, "S19", op);
  ASSERT_TRUE(draft) << draft.error().message();
  EXPECT_EQ(draft->data.customer_id, customer);
  EXPECT_EQ(draft->data.job_id, job);
  EXPECT_EQ(draft->data.service_date, (Date{2026, 4, 30}));
  ASSERT_EQ(draft->data.lines.size(), 1u);
  EXPECT_EQ(draft->data.lines[0].tax_code, "S19");
  EXPECT_EQ(draft->data.lines[0].unit_price, 17000);
  EXPECT_EQ(draft->data.customer_notes, std::nullopt);
  // The configuration says 14 days, but the draft leaves its own terms unset instead of copying
  // them.
  EXPECT_EQ(draft->data.payment_terms_days, std::nullopt);
  const std::string calculation = db.text("SELECT id FROM job_calculation");
  EXPECT_EQ(db.text("SELECT details FROM audit_log WHERE entity_type = 'invoice_draft'"),
            fmt::format(R"({{"calculation_version":2,"from_calculation":"{}"}})", calculation));
  // The repeat answers the same draft; another tax code under the operation id is another request.
  EXPECT_EQ(outcome(to_draft(job, "S19", op)), outcome(draft));
  // Had the repeat run the action again, there would be two drafts.
  EXPECT_EQ(db.count("invoice_draft"), 1);
  EXPECT_EQ(error_of(to_draft(job, "S7", op)),
            fmt::format("operation {} was already applied with a different request", uuid_string(op)));
}

TEST_F(DraftFromCalculation, WithoutARepairEndTheServiceDateIsTheLocalDateOfTheOperation) {
  configure();
  const Identifier job = add_job(store::JobStatus::abgeschlossen, customer);
  save(job, 15000);
  // Half an hour before midnight UTC at the end of a year, so a zone on either side decides the
  // day, the month and the year.
  const Timestamp late = parse_timestamp("2026-12-31T23:30:00Z").value();
  struct Case {
    const char* zone;
    Date service_date;
  };
  // POSIX zone strings count hours west of UTC. CET-1 is one hour east and makes it 00:30 on 1
  // January 2027; EST5 is five hours west and makes it 18:30 on 31 December 2026.
  for (const auto& c : {Case{"CET-1", {2027, 1, 1}}, Case{"EST5", {2026, 12, 31}}}) {
    korvanta::testing::ZoneScope zone(c.zone);
    // A fresh operation id per zone is needed, since a repeated one would answer with the draft of
    // the first zone.
    auto draft = to_draft(job, "S19", new_id(), late);
    ASSERT_TRUE(draft) << draft.error().message();
    EXPECT_EQ(draft->data.service_date, c.service_date) << c.zone;
  }
}

}  // namespace
}  // namespace korvanta::core::invoice
