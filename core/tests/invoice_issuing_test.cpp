// Issuing, cancelling and copying invoices as their commands run them, each in a write transaction
// of its own on a migrated database, and the document list and view over what they wrote. The
// fixture's operation time is 2026-01-31T08:15:00.123Z.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/sha256.hpp"
#include "core/customer_service.hpp"
#include "core/invoice/document_view.hpp"
#include "core/invoice/draft_service.hpp"
#include "core/invoice/issue_service.hpp"
#include "core/invoice/settings_service.hpp"
#include "core/payments/payment_reminder.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/ok.hpp"
#include "core/tests/master_data_support.hpp"
#include "store/records/job.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/payment_reminder_rows.hpp"
#include "store/rows/payment_rows.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::invoice {
namespace {

using testing::in_write_transaction;

// The date of the fixture's operation time. Issue dates in the tests are judged against it, so the
// two must change together.
constexpr Date kToday{2026, 1, 31};

// Several expectations rest on these values: the prefixes and the width form RE-2026-0001, and the
// rate is written with two decimals to show that its scale is kept. The issuer's street and the
// series name are also searched for as text by tests that change them.
constexpr std::string_view kConfig =
    R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE","tax_number":"143/123/12345"},)"
    R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19.00","treatment":"taxable"},)"
    R"({"code":"RC","label":"Reverse Charge","rate_percent":"0","treatment":"reverse_charge","invoice_note":"Steuerschuldnerschaft des Leistungsempfängers"}],)"
    R"("tax_rounding":"per_line","invoice_series":{"series":"invoice","prefix":"RE-","width":4,"yearly_reset":true},)"
    R"("cancellation_series":{"series":"cancellation","prefix":"ST-","width":4,"yearly_reset":true},)"
    R"("payment_terms_days":14,"invoice_text":"Vielen Dank"})";

// Quantities come as text so that a case can state an exact decimal such as 1.5; prices are whole
// minor units. The tax code has to be one of the configured ones unless the test wants a refusal.
store::DraftLine line(std::string_view quantity, Money price, std::string_view tax_code = "S19") {
  return {.description = "Dach ausbeulen", .quantity = Decimal::parse(quantity).value(), .unit = "Std.",
          .unit_price = price, .discount_percent = Decimal::parse("0").value(), .tax_code = std::string(tax_code)};
}

using testing::error_of;

// Every test starts with a customer complete enough to be invoiced and a saved configuration at
// version 1. Drafts made by draft() are expected to succeed, while issue(), cancel() and copy()
// return the result, because their refusals are tested too.
class Issuing : public ::testing::Test {
 protected:
  void SetUp() override {
    customer = add_customer([](store::CustomerData&) {});
    configure();
  }

  const store::OperationContext& context() { return db.context(); }

  template <class F>
  auto write(F&& f) {
    return in_write_transaction(db, [&](store::Transaction& tx) { return f(tx); });
  }

  // Saves with the version it believes to be current and then moves that forward. A test that
  // saves a changed configuration itself leaves config_version as it is.
  void configure() {
    const auto saved = write([&](store::Transaction& tx) {
      return invoicing_config_update(tx, context(), new_id(), config_version,
                                     from_json_text<store::InvoicingConfig>(kConfig).value());
    });
    ASSERT_TRUE(saved) << saved.error().message();
    // An absent version counts as 0, so the first save leaves 1 here.
    config_version = config_version.value_or(0) + 1;
  }

  // Starts from a full address and lets the caller remove or change parts, which keeps the missing
  // piece visible in the test that needs it.
  template <class Change>
  Identifier add_customer(Change change) {
    store::CustomerData data;
    data.first_name = "Anna";
    data.last_name = "Maier";
    data.company_name = "Maier Transporte";  // an individual's company is not printed
    data.street = "Hauptstraße 1";
    data.postal_code = "80331";
    data.city = "München";
    data.country_code = "DE";
    change(data);
    return write([&](store::Transaction& tx) { return customer_create(tx, context(), new_id(), data); }).value().id;
  }

  // Inserts the job directly in the requested status. With a vehicle, that row is written first
  // because the job refers to it.
  Identifier add_job(store::JobStatus status, bool with_vehicle = true) {
    store::Job job;
    job.id = new_id();
    job.organization_id = context().organization_id;
    job.job_number = fmt::format("A-{:05}", ++jobs);
    job.status = status;
    job.data.customer_id = customer;
    job.meta = new_record_meta(context().at, context().actor_id);
    if (with_vehicle) {
      store::Vehicle vehicle;
      vehicle.id = new_id();
      vehicle.organization_id = context().organization_id;
      vehicle.data.customer_id = customer;
      vehicle.data.make = "VW";
      vehicle.data.model = "Golf";
      vehicle.data.registration_number = "M-AB 123";
      vehicle.data.color = "blau";  // not carried into the snapshot
      vehicle.meta = job.meta;
      write([&](store::Transaction& tx) { return store::insert_row(tx, vehicle); }).value();
      job.data.vehicle_id = vehicle.id;
    }
    write([&](store::Transaction& tx) { return store::insert_row(tx, job); }).value();
    return job.id;
  }

  // The default lines come to 15000 and 5000, so net is 20000, tax at 19 percent is 3800 and gross
  // is 23800. These sums recur in the totals, balances and audit texts below.
  store::InvoiceDraftData data(std::vector<store::DraftLine> lines = {line("1.5", 10000), line("2", 2500)}) {
    store::InvoiceDraftData d;
    d.customer_id = customer;
    d.service_date = Date{2026, 1, 28};
    d.lines = std::move(lines);
    return d;
  }

  store::InvoiceDraft draft(store::InvoiceDraftData d) {
    return write([&](store::Transaction& tx) { return invoice_draft_create(tx, context(), new_id(), std::move(d)); })
        .value();
  }

  // Uses the version held in the given draft object. If the draft has been updated since, the call
  // is refused as stale.
  Result<store::IssuedDocument> issue(const store::InvoiceDraft& d, Date on = kToday, const Identifier& op = new_id()) {
    return write([&](store::Transaction& tx) { return invoice_issue(tx, context(), op, d.id, d.meta.version, on); });
  }

  // The reason is passed on untrimmed, since trimming and its limits belong to the action under
  // test.
  Result<store::IssuedDocument> cancel(const Identifier& invoice, std::string reason = "Doppelt berechnet", Date on = kToday,
                                       const Identifier& op = new_id()) {
    return write([&](store::Transaction& tx) { return invoice_cancel(tx, context(), op, invoice, on, std::move(reason)); });
  }

  Result<store::InvoiceDraft> copy(const Identifier& document, const Identifier& op = new_id()) {
    return write([&](store::Transaction& tx) { return invoice_copy_to_draft(tx, context(), op, document); });
  }

  std::string job_status(const Identifier& job) {
    return db.text(fmt::format("SELECT status FROM job WHERE id = '{}'", uuid_string(job)));
  }

  // What a failed operation must leave as it was: documents, drafts, counters and the frame's rows.
  std::string traces() {
    // The sum of the draft versions moves when a draft is added, changed or removed, and total()
    // gives zero on an empty table where sum() would give null. The counters are listed in a fixed
    // order so that two texts can be compared.
    return fmt::format("{} {} {} {}", db.count("issued_document"), db.scalar("SELECT total(version) FROM invoice_draft"),
                       to_compact_text(db.rows("SELECT * FROM number_sequence ORDER BY 1, 2")), db.frame_rows());
  }

  testing::FrameDatabase db;
  Identifier customer;
  // Empty until the first configuration is saved.
  std::optional<std::uint64_t> config_version;
  int jobs = 0;
};

// Follows one invoice through all it writes: the snapshot, the document row, the stored answer,
// the draft, the job and the audit entries. The issue date is the day before the operation date,
// which is accepted, and it becomes the basis for the due date.
TEST_F(Issuing, AnInvoiceFreezesTheDraftCustomerJobAndConfiguration) {
  const Identifier job = add_job(store::JobStatus::abgeschlossen);
  store::InvoiceDraftData d = data();
  d.job_id = job;
  d.customer_notes = "Danke für den Auftrag";
  d.payment_terms_days = 0;  // set on the draft: wins over the configuration's 14, even as 0
  const store::InvoiceDraft open = draft(d);
  const Identifier op = new_id();
  const store::IssuedDocument invoice = issue(open, Date{2026, 1, 30}, op).value();

  const store::DocumentSnapshot& s = invoice.snapshot;
  EXPECT_EQ(invoice.document_number, "RE-2026-0001");
  EXPECT_EQ(s.document_number, invoice.document_number);
  // Zero days after 30 January is the same day; the configured 14 would have given 13 February.
  EXPECT_EQ(s.due_date, (Date{2026, 1, 30}));
  EXPECT_EQ(s.service_date, (Date{2026, 1, 28}));
  EXPECT_EQ(s.recipient.name, "Anna Maier");
  EXPECT_EQ(s.recipient.company_name, std::nullopt);
  // The snapshot records which version of the customer was frozen, here the first.
  EXPECT_EQ(s.recipient.customer_version, 1u);
  EXPECT_EQ(s.job_number, "A-00001");
  // The fourth value is empty because the vehicle was given none; its color has no place in the
  // snapshot.
  EXPECT_EQ(s.vehicle, (store::VehicleSnapshot{"VW", "Golf", "M-AB 123", std::nullopt}));
  // Net 15000 + 5000 = 20000. Tax rounded per line is 2850 + 950 = 3800, which makes 23800 gross.
  EXPECT_EQ(s.totals, (store::DocumentTotals{20000, 3800, 23800}));
  EXPECT_EQ(s.tax_groups.at(0).rate_percent.to_string(), "19.00");  // the configured scale stays
  EXPECT_EQ(s.closing_text, "Vielen Dank");
  EXPECT_EQ(s.customer_notes, "Danke für den Auftrag");
  EXPECT_EQ(s.config_version, 1u);
  EXPECT_EQ(invoice.draft_id, open.id);
  EXPECT_EQ(invoice.job_id, job);
  // The hash is taken over the serialised snapshot, so a change to the serialisation changes it as
  // well.
  EXPECT_EQ(invoice.snapshot_sha256, sha256_hex(serialize_document_snapshot(s)));

  // The stored text is the canonical text, and every answer of the operation is that same text.
  const std::string where = fmt::format(" FROM issued_document WHERE id = '{}'", uuid_string(invoice.id));
  EXPECT_EQ(db.text("SELECT snapshot" + where), serialize_document_snapshot(s));
  // Due date and gross total are also kept as columns and must agree with the snapshot.
  EXPECT_EQ(db.text("SELECT due_date || ' ' || gross_total" + where), "2026-01-30 23800");
  const std::string text = store::record_text(invoice);
  EXPECT_EQ(db.text(fmt::format("SELECT result FROM applied_operation WHERE operation_id = '{}'", uuid_string(op))), text);
  // The snapshot has to appear inside the answer byte for byte, directly followed by its hash,
  // because another rendering of the same values would no longer match that hash.
  EXPECT_NE(text.find(R"(,"snapshot":)" + serialize_document_snapshot(s) + R"(,"snapshot_sha256":")"), std::string::npos);

  const store::InvoiceDraft issued = write([&](store::Transaction& tx) {
                                return store::find_record<store::InvoiceDraft>(tx, context().organization_id, open.id);
                              }).value().value();
  // Issuing closes the draft: it points to the document and moves from version 1 to 2, so a client
  // holding the old version notices.
  EXPECT_EQ(issued.status, store::DraftStatus::issued);
  EXPECT_EQ(issued.issued_document_id, invoice.id);
  EXPECT_EQ(issued.meta.version, 2u);

  // Reads the entries in the order written: document, draft, job. The draft's details are the text
  // null; an SQL NULL would make its concatenation NULL, and group_concat would leave the entry
  // out.
  EXPECT_EQ(db.text("SELECT group_concat(entity_type || ' ' || action || ' ' || details, '; ') FROM "
                    "(SELECT * FROM audit_log WHERE operation_id = '" + uuid_string(op) + "' ORDER BY rowid)"),
            R"(issued_document issued {"corrects":null,"document_number":"RE-2026-0001","gross":23800,"kind":"invoice"}; )"
            R"(invoice_draft issued null; )"
            R"(job status_changed {"from":"abgeschlossen","reason":"billing","to":"abgerechnet"})");
  EXPECT_EQ(job_status(job), "abgerechnet");

  // A replay answers the stored document, draws no number and writes nothing.
  const std::string before = traces();
  // Sends the old draft version again although the draft is now issued at version 2. The operation
  // id must be recognised before either is checked.
  const auto replay = issue(open, Date{2026, 1, 30}, op);
  ASSERT_TRUE(replay) << replay.error().message();
  EXPECT_EQ(store::record_text(*replay), text);
  EXPECT_EQ(traces(), before);
  // The issue date is part of the request, so the same id with 31 instead of 30 January is
  // refused.
  EXPECT_EQ(error_of(issue(open, kToday, op)),
            fmt::format("operation {} was already applied with a different request", uuid_string(op)));
}

// Prepares one draft per refusal and then runs them against an unchanged database. Where a draft
// breaks more than one rule, the expected message shows which check comes first.
TEST_F(Issuing, IssuingChecksInItsOrderAndAFailureLeavesNothing) {
  const Identifier in_work = add_job(store::JobStatus::in_bearbeitung);
  const Identifier without_address = add_customer([](store::CustomerData& c) {
    c.street.reset();
    c.city.reset();
  });
  // Archived further down, after its draft exists, because a draft cannot be created for an
  // archived customer.
  const Identifier archived = add_customer([](store::CustomerData&) {});
  const store::InvoiceDraft issued = draft(data());
  issue(issued).value();
  const store::InvoiceDraft stale = draft(data());
  // Raises the stored draft to version 2 while the object stale still says 1.
  write([&](store::Transaction& tx) { return invoice_draft_update(tx, context(), new_id(), stale.id, 1, data()); })
      .value();
  const auto with = [&](auto change) {
    store::InvoiceDraftData d = data();
    change(d);
    return draft(std::move(d));
  };
  // Has neither lines nor a service date, yet with a date outside the window the date rule is
  // reported. The same draft dated 1 February passes that check and gets both content errors
  // together.
  const store::InvoiceDraft empty = with([](store::InvoiceDraftData& d) {
    d.lines.clear();
    d.service_date.reset();
  });
  const store::InvoiceDraft unknown_code = with([](store::InvoiceDraftData& d) { d.lines.push_back(line("1", 100, "S7")); });
  // The two lines cancel out at 500 - 500 = 0, and a total of zero is refused just like a negative
  // one would be by a rule that asks for a positive total.
  const store::InvoiceDraft nothing_due = with([](store::InvoiceDraftData& d) { d.lines = {line("1", 500), line("1", -500)}; });
  const store::InvoiceDraft no_address = with([&](store::InvoiceDraftData& d) { d.customer_id = without_address; });
  // The test customer has no VAT id, which is acceptable under S19 but not under this code.
  const store::InvoiceDraft reverse_charge = with([](store::InvoiceDraftData& d) { d.lines = {line("1", 500, "RC")}; });
  const store::InvoiceDraft unfinished_job = with([&](store::InvoiceDraftData& d) { d.job_id = in_work; });
  const store::InvoiceDraft of_archived = with([&](store::InvoiceDraftData& d) { d.customer_id = archived; });
  db.exec("UPDATE customer SET archived_at = '2026-01-01T00:00:00.000Z', version = version + 1 WHERE id = '" +
          uuid_string(archived) + "'");
  const Identifier missing = new_id();

  struct Case {
    const char* what;
    Identifier draft;
    std::uint64_t version;
    Date on;
    std::string error;
  };
  // The dates around 31 January show the window: 29 January and 2 February are two days off and
  // refused, while 1 February gets past the date check.
  const Case cases[] = {
      {"no such draft", missing, 1, kToday, fmt::format("invoice_draft {} not found", uuid_string(missing))},
      {"issued, before the stale version", issued.id, 7, kToday, "business rule violated: draft_already_issued"},
      {"a stale version", stale.id, 1, kToday,
       fmt::format("invoice_draft {} was modified concurrently (expected version 1, current version 2)", uuid_string(stale.id))},
      {"two days back", empty.id, 1, Date{2026, 1, 29}, "business rule violated: issue_date_not_today"},
      {"two days ahead", empty.id, 1, Date{2026, 2, 2}, "business rule violated: issue_date_not_today"},
      {"no lines, no service date", empty.id, 1, Date{2026, 2, 1},
       "validation failed: lines: required, service_date: required"},
      {"a code not configured", unknown_code.id, 1, kToday, "validation failed: lines.tax_code: unknown"},
      {"nothing to pay", nothing_due.id, 1, kToday, "business rule violated: invoice_total_not_positive"},
      {"an archived customer", of_archived.id, 1, kToday, "business rule violated: customer_archived"},
      {"no street and city", no_address.id, 1, kToday,
       "validation failed: recipient.street: required_for_invoice, recipient.city: required_for_invoice"},
      {"reverse charge without a VAT id", reverse_charge.id, 1, kToday,
       "validation failed: recipient.vat_id: required_for_reverse_charge"},
      {"a job still in work", unfinished_job.id, 1, kToday, "business rule violated: job_not_completed"},
  };
  // Taken once after the setup. As no case may write, the same text has to hold after each of
  // them, including the number counters.
  const std::string before = traces();
  for (const Case& c : cases) {
    // Calls the action directly because a case carries an id and a version of its own, which need
    // not belong to an existing draft.
    EXPECT_EQ(error_of(write([&](store::Transaction& tx) {
                return invoice_issue(tx, context(), new_id(), c.draft, c.version, c.on);
              })),
              c.error)
        << c.what;
    EXPECT_EQ(traces(), before) << c.what;
  }
}

// A number is drawn from a counter per series, but the document number must be new as a whole. The
// refusal must also give back the number drawn from the new counter.
TEST_F(Issuing, ANumberThatAlreadyExistsIsARuleAndNothingIsDrawn) {
  issue(draft(data())).value();
  // Renaming the series starts a new counter under the same prefix: its first number exists.
  std::string renamed(kConfig);
  // Replaces exactly the 18 characters of the search text. The prefix stays RE-, so the new
  // counter's first number is RE-2026-0001 again.
  renamed.replace(renamed.find(R"("series":"invoice")"), 18, R"("series":"renamed")");
  write([&](store::Transaction& tx) {
    return invoicing_config_update(tx, context(), new_id(), config_version, from_json_text<store::InvoicingConfig>(renamed).value());
  }).value();
  const store::InvoiceDraft second = draft(data());
  const std::string before = traces();
  // Reported as a business rule, not as an error of the database.
  EXPECT_EQ(error_of(issue(second)), "business rule violated: document_number_taken");
  EXPECT_EQ(traces(), before);
}

// The configuration changes between invoice and cancellation, which separates what is taken from
// the invoice, such as recipient and vehicle, from what is current, such as the issuer. The job
// goes back to its status before billing.
TEST_F(Issuing, ACancellationNegatesTheInvoiceUnderTheCurrentIssuer) {
  const Identifier job = add_job(store::JobStatus::abgeschlossen);
  store::InvoiceDraftData d = data();
  d.job_id = job;
  const store::IssuedDocument invoice = issue(draft(d)).value();
  ASSERT_EQ(job_status(job), "abgerechnet");
  std::string moved(kConfig);
  // Replaces the five characters of the old street; the save below makes this configuration
  // version 2.
  moved.replace(moved.find("Weg 1"), 5, "Neue Straße 7");
  write([&](store::Transaction& tx) {
    return invoicing_config_update(tx, context(), new_id(), config_version, from_json_text<store::InvoicingConfig>(moved).value());
  }).value();

  const Identifier op = new_id();
  const store::IssuedDocument cancellation = cancel(invoice.id, "  Doppelt berechnet \n", kToday, op).value();
  const store::DocumentSnapshot& s = cancellation.snapshot;
  EXPECT_EQ(cancellation.document_number, "ST-2026-0001");
  EXPECT_EQ(cancellation.corrects_document_id, invoice.id);
  // A cancellation does not come from a draft; it points to the invoice it corrects.
  EXPECT_EQ(cancellation.draft_id, std::nullopt);
  EXPECT_EQ(cancellation.job_id, job);
  EXPECT_EQ(s.cancellation_reason, "Doppelt berechnet");
  EXPECT_EQ(s.corrects, (store::CorrectedDocument{invoice.id, "RE-2026-0001", kToday}));
  // The quantity carries the minus sign and the unit price stays positive, so -1.5 at 10000 gives
  // -15000.
  EXPECT_EQ(s.lines.at(0).quantity.to_string(), "-1.5");
  EXPECT_EQ(s.lines.at(0).unit_price, 10000);
  // The exact negative of the invoice, so both together add up to zero.
  EXPECT_EQ(s.totals, (store::DocumentTotals{-20000, -3800, -23800}));
  EXPECT_EQ(s.issuer.street, "Neue Straße 7");
  EXPECT_EQ(s.recipient, invoice.snapshot.recipient);
  EXPECT_EQ(s.vehicle, invoice.snapshot.vehicle);
  // Nothing is payable on a cancellation, so it has no due date, and the invoice's closing text
  // and notes are not repeated.
  EXPECT_EQ(s.due_date, std::nullopt);
  EXPECT_EQ(s.closing_text, std::nullopt);
  EXPECT_EQ(s.customer_notes, std::nullopt);
  EXPECT_EQ(s.config_version, 2u);
  EXPECT_EQ(job_status(job), "abgeschlossen");
  EXPECT_EQ(db.text("SELECT details FROM audit_log WHERE entity_type = 'issued_document' AND operation_id = '" +
                    uuid_string(op) + "'"),
            fmt::format(R"({{"corrects":"{}","document_number":"ST-2026-0001","gross":-23800,"kind":"cancellation"}})",
                        uuid_string(invoice.id)));

  // The request covers the reason as sent: one more blank is another request.
  EXPECT_EQ(store::record_text(cancel(invoice.id, "  Doppelt berechnet \n", kToday, op).value()),
            store::record_text(cancellation));
  // Both reasons trim to the same text, so comparing the trimmed form would have taken this for a
  // replay.
  EXPECT_EQ(error_of(cancel(invoice.id, "  Doppelt berechnet \n ", kToday, op)),
            fmt::format("operation {} was already applied with a different request", uuid_string(op)));
}

// An issued document and a payment are facts without metadata: each reads back from its row as it
// was written, its text reads back as the record, also as the array of its values in list order,
// and the text written straight from the fields is the bytes of the record's value.
template <class R>
void expect_fact_round_trip(store::Connection connection, const R& record) {
  // Names the record type in failure messages, as documents and payments share this function.
  SCOPED_TRACE(store::RecordFields<R>::name);
  auto stored = store::find_record<R>(connection, record.organization_id, record.id);
  ASSERT_TRUE(stored && stored->has_value()) << (stored ? "none" : stored.error().message());
  EXPECT_EQ(**stored, record);
  const std::string text = store::record_text(record);
  // Two ways of writing the same record must agree to the byte; otherwise an answer could differ
  // from the value built in memory.
  EXPECT_EQ(text, to_compact_text(OrderedJson(record)));
  EXPECT_EQ(from_json_text<R>(text).value(), record);
  Json values = Json::array();
  // Follows the declared field list, so the array has no names and its meaning depends on that
  // order alone.
  store::for_each_field<R>([&](const auto& field) { values.push_back(Json(OrderedJson(store::field_of(record, field)))); });
  auto from_array = from_json_value<R>(values);
  ASSERT_TRUE(from_array) << from_array.error().text();
  EXPECT_EQ(*from_array, record);
  // The search text includes both quotes, so a key that merely ends in version, such as
  // config_version, does not match.
  EXPECT_EQ(text.find("\"version\""), std::string::npos) << text;
}

// The records are chosen for their optional fields: an invoice with a job and vehicle, a
// cancellation with a reason and a corrected document, and an invoice without a job. The payments
// do the same for reference, note and reversal.
TEST_F(Issuing, TheDocumentsAndPaymentsReadBackFromTheirRowsAndTexts) {
  store::InvoiceDraftData d = data();
  d.job_id = add_job(store::JobStatus::abgeschlossen);
  const store::IssuedDocument with_all = issue(draft(d)).value();
  const store::IssuedDocument cancellation = cancel(with_all.id).value();
  const store::IssuedDocument bare = issue(draft(data())).value();
  // Makes sure that the third document really covers the absent job.
  ASSERT_EQ(bare.job_id, std::nullopt);
  for (const auto& document : {with_all, cancellation, bare}) expect_fact_round_trip(db.store().connection, document);

  const store::Payment plain{.id = new_id(), .organization_id = context().organization_id, .document_id = bare.id,
                             .amount = 5000, .method = store::PaymentMethod::cash, .received_on = kToday,
                             .recorded_at = context().at, .recorded_by = context().actor_id,
                             .device_id = context().device_id};
  store::Payment described = plain;
  described.id = new_id();
  described.amount = 1;
  described.method = store::PaymentMethod::card_external;
  // A quote and a newline have to survive the escaping in the row and in the JSON text.
  described.reference = "Beleg \"7\"\n2";
  // An empty note is not an absent one and must come back as empty text.
  described.note = "";
  store::Payment reversal = described;
  reversal.id = new_id();
  // Negates the 1 of the payment it reverses.
  reversal.amount = -1;
  reversal.reverses_payment_id = described.id;
  // The reversal comes last because it refers to the payment before it.
  for (const auto& payment : {plain, described, reversal}) {
    write([&](store::Transaction& tx) { return store::insert_row(tx, payment); }).value();
    expect_fact_round_trip(db.store().connection, payment);
  }
}

// The early cases carry a blank reason, and the missing document a date far in the past, so their
// messages prove that the document's state is judged before the request's content. The blank
// reason in turn is reported although its date is out of range too.
TEST_F(Issuing, CancellingChecksInItsOrderAndAFailureLeavesNothing) {
  const store::IssuedDocument cancelled = issue(draft(data())).value();
  const store::IssuedDocument cancellation = cancel(cancelled.id).value();
  const store::IssuedDocument paid = issue(draft(data())).value();
  const store::IssuedDocument open = issue(draft(data())).value();
  const store::Payment payment{.id = new_id(), .organization_id = context().organization_id, .document_id = paid.id,
                               .amount = 5000, .method = store::PaymentMethod::cash, .received_on = kToday,
                               .recorded_at = context().at, .recorded_by = context().actor_id,
                               .device_id = context().device_id};
  // Inserted as a row, since the payment just has to exist; 5000 of 23800 is already enough to
  // block the cancellation.
  write([&](store::Transaction& tx) { return store::insert_row(tx, payment); }).value();
  const Identifier missing = new_id();

  struct Case {
    const char* what;
    Identifier document;
    std::string reason;
    Date on;
    std::string error;
  };
  // In the last case 30 January is within one day of the operation date and so passes that check,
  // but it lies before the invoice's own date of 31 January.
  const Case cases[] = {
      {"no such document", missing, " ", Date{2020, 1, 1}, fmt::format("issued_document {} not found", uuid_string(missing))},
      {"a cancellation", cancellation.id, " ", kToday, "business rule violated: only_invoices_can_be_cancelled"},
      {"cancelled before", cancelled.id, " ", kToday, "business rule violated: document_already_cancelled"},
      {"paid on, before the reason", paid.id, " ", kToday, "business rule violated: invoice_has_payments"},
      {"a blank reason", open.id, " \t", Date{2020, 1, 1}, "validation failed: reason: required"},
      {"501 characters", open.id, testing::repeated("ä", 501), kToday, "validation failed: reason: too_long"},
      {"two days back", open.id, "x", Date{2026, 1, 29}, "business rule violated: issue_date_not_today"},
      {"before the invoice", open.id, "x", Date{2026, 1, 30}, "business rule violated: cancellation_before_original"},
  };
  // Taken after the setup has issued and cancelled its documents, so later differences come from
  // the cases.
  const std::string before = traces();
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(cancel(c.document, c.reason, c.on)), c.error) << c.what;
    EXPECT_EQ(traces(), before) << c.what;
  }
  // 500 characters after trimming pass.
  EXPECT_EQ(error_of(cancel(open.id, " " + testing::repeated("ä", 500) + " ")), "ok");
}

// Lines, service date and notes come over from the invoice, but its 30 payment days do not. Having
// been cancelled does not prevent the copy, while a cancellation itself cannot be copied.
TEST_F(Issuing, ACopyTakesTheFrozenLinesIntoANewOpenDraft) {
  store::InvoiceDraftData d = data();
  d.payment_terms_days = 30;
  d.customer_notes = "Bitte überweisen";
  const store::IssuedDocument invoice = issue(draft(d)).value();
  const store::IssuedDocument cancellation = cancel(invoice.id).value();
  EXPECT_EQ(error_of(copy(cancellation.id)), "business rule violated: only_invoices_can_be_copied");

  const Identifier op = new_id();
  const store::InvoiceDraft copied = copy(invoice.id, op).value();  // a cancelled invoice may still be copied
  EXPECT_EQ(copied.status, store::DraftStatus::open);
  EXPECT_EQ(copied.meta.version, 1u);
  // Equal to the draft's original lines, so going through the snapshot lost nothing, the unit and
  // the discount included.
  EXPECT_EQ(copied.data.lines, d.lines);
  EXPECT_EQ(copied.data.service_date, d.service_date);
  EXPECT_EQ(copied.data.customer_notes, d.customer_notes);
  EXPECT_EQ(copied.data.payment_terms_days, std::nullopt);
  EXPECT_EQ(db.text("SELECT action || ' ' || details FROM audit_log WHERE operation_id = '" + uuid_string(op) + "'"),
            fmt::format(R"(created {{"copied_from":"{}"}})", uuid_string(invoice.id)));
  // The repeat returns the same draft instead of making a second one.
  EXPECT_EQ(copy(invoice.id, op).value(), copied);

  db.exec("UPDATE customer SET archived_at = '2026-01-01T00:00:00.000Z', version = version + 1 WHERE id = '" +
          uuid_string(customer) + "'");
  const std::string before = traces();
  // Runs under a fresh operation id, so it is a new copy and the customer is checked as it stands
  // now.
  EXPECT_EQ(error_of(copy(invoice.id)), "business rule violated: customer_archived");
  EXPECT_EQ(traces(), before);
}

// Two invoices share a date, which shows that among equal dates the later document comes first.
// The cancelled invoice and its cancellation both have nothing outstanding, but they are shown in
// different states.
TEST_F(Issuing, TheListShowsTheFrozenNamesLatestFirstWithTheirBalances) {
  issue(draft(data()), Date{2026, 1, 30}).value();
  const store::IssuedDocument second = issue(draft(data()), kToday).value();
  issue(draft(data()), kToday).value();
  cancel(second.id).value();
  // Renames the customer after issuing; the expected list still says Anna because the name is read
  // from the document.
  db.exec("UPDATE customer SET first_name = 'Berta', version = version + 1");

  const auto listed = [&](Date from, Date to) {
    std::string numbers;
    const auto items = list_documents(db.store().connection, context().organization_id, from, to).value();
    for (const DocumentListItem& item : items) {
      numbers += fmt::format("{} {} {} {};", item.document_number, item.customer_name,
                             payment_state_key(item.balance.state), item.balance.outstanding);
    }
    return numbers;
  };
  EXPECT_EQ(listed(Date{2026, 1, 30}, kToday),
            "ST-2026-0001 Anna Maier paid 0;RE-2026-0003 Anna Maier open 23800;"
            "RE-2026-0002 Anna Maier cancelled 0;RE-2026-0001 Anna Maier open 23800;");
  // Both ends of the range are inclusive, so one day given twice lists that day.
  EXPECT_EQ(listed(Date{2026, 1, 30}, Date{2026, 1, 30}), "RE-2026-0001 Anna Maier open 23800;");
  // A range that ends before it starts is empty, not an error.
  EXPECT_EQ(listed(kToday, Date{2026, 1, 30}), "");
}

// Uses an invoice with two reminders, one with none, and a cancelled pair, so the absent level is
// tested as well as the highest.
TEST_F(Issuing, TheListShowsTheHighestReminderLevelSent) {
  const store::IssuedDocument dunned = issue(draft(data())).value();
  const store::IssuedDocument quiet = issue(draft(data())).value();
  const store::IssuedDocument cancelled = issue(draft(data())).value();
  const store::IssuedDocument cancellation = cancel(cancelled.id).value();
  // Stored as issuing a reminder stores it: the letter's case document first. The first letter is
  // written before the reminder, so the latest row is not the highest level.
  const auto send = [&](const store::IssuedDocument& invoice, store::ReminderLevel level) {
    const Identifier letter = new_id();
    // Written by SQL because the reminder needs just a document to point to, not a real file. The
    // 64 letters have the length of a SHA-256 hash in hex, and the doubled braces leave an empty
    // JSON object as the source.
    db.exec(fmt::format(
        "INSERT INTO case_document (id, organization_id, job_id, issued_document_id, kind, title, file_name, media_type, "
        "size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by, archived_at) VALUES "
        "('{0}', '{1}', NULL, '{2}', 'reminder', 'Mahnung', 'm.pdf', 'application/pdf', 1, '{3}', '{{}}', 1, "
        "'2026-03-11T00:00:00.000Z', '2026-03-11T00:00:00.000Z', '{4}', '{4}', NULL)",
        uuid_string(letter), uuid_string(context().organization_id), uuid_string(invoice.id), std::string(64, 'a'),
        uuid_string(context().actor_id)));
    store::ReminderData letter_data;
    letter_data.level = level;
    letter_data.invoice_number = invoice.document_number;
    const store::PaymentReminder reminder{new_id(), context().organization_id, invoice.id, std::nullopt, letter,
                                          letter_data, new_record_meta(context().at, context().actor_id)};
    write([&](store::Transaction& tx) {
      return store::insert_payment_reminder_row(tx, reminder);
    }).value();
  };
  // The higher level goes in first, so taking the latest reminder would answer with the lower one.
  send(dunned, store::ReminderLevel::first);
  send(dunned, store::ReminderLevel::reminder);

  std::map<std::string, Json> levels;
  const auto items = list_documents(db.store().connection, context().organization_id, kToday, kToday).value();
  const Json listed = parse_json(document_list_text(items)).value();
  // Keyed by id, because the order of the list does not matter here.
  for (const Json& item : listed) levels[item["id"]] = item["reminder_level"];
  // Has to come before the lookups: indexing the map with an absent id would insert a null value,
  // and a document missing from the list would then look like one without reminders.
  EXPECT_EQ(levels.size(), 4u);
  EXPECT_EQ(levels[uuid_string(dunned.id)], "first");
  EXPECT_EQ(levels[uuid_string(quiet.id)], nullptr);
  EXPECT_EQ(levels[uuid_string(cancelled.id)], nullptr);
  EXPECT_EQ(levels[uuid_string(cancellation.id)], nullptr);
}

// Integrity is judged on the stored bytes and on the columns beside them, not on the parsed
// snapshot. Two altered copies of a valid row show one failure each.
TEST_F(Issuing, TheViewJudgesTheStoredTextItself) {
  const store::IssuedDocument invoice = issue(draft(data())).value();
  const auto detail = [&](const Identifier& id) {
    return get_document(db.store().connection, context().organization_id, id).value();
  };
  auto shown = detail(invoice.id).value();
  EXPECT_TRUE(shown.integrity_ok);
  EXPECT_EQ(shown.cancelled_by, std::nullopt);
  EXPECT_EQ(shown.balance->state, PaymentState::open);
  // The detail embeds the record text unchanged, followed by the balance, the payments and the
  // integrity result.
  EXPECT_EQ(document_detail_text(shown),
            R"({"document":)" + store::record_text(invoice) +
                R"(,"balance":{"gross":23800,"paid":0,"outstanding":23800,"state":"open"},"payments":[],"cancelled_by":null,"integrity_ok":true})");
  EXPECT_EQ(detail(new_id()), std::nullopt);

  // The same snapshot with one extra blank still reads, but its bytes no longer hash to the
  // stored hash; a gross total column that differs is caught although the hash matches.
  const std::string text = serialize_document_snapshot(invoice.snapshot);
  // Clones the invoice's row with another text, gross total and number, keeping the stored hash.
  // The tax column is derived as gross minus net, so the amounts still add up: 23801 gives 3801 on
  // 20000. The number differs per copy, since document numbers may not repeat, and the links to
  // job, draft and corrected document are dropped.
  const auto copy_row = [&](std::string stored, Money gross_total, std::string_view number) {
    const Identifier id = new_id();
    db.exec(fmt::format("INSERT INTO issued_document (id, organization_id, kind, document_number, issue_date, "
                        "service_date, due_date, customer_id, job_id, draft_id, corrects_document_id, currency, "
                        "net_total, tax_total, gross_total, snapshot, snapshot_sha256, config_version, issued_at, "
                        "issued_by, device_id, recipient_name) SELECT '{}', organization_id, kind, '{}', issue_date, "
                        "service_date, due_date, customer_id, NULL, NULL, NULL, currency, net_total, {} - net_total, "
                        "{}, '{}', snapshot_sha256, config_version, issued_at, issued_by, device_id, recipient_name "
                        "FROM issued_document "
                        "WHERE id = '{}'",
                        uuid_string(id), number, gross_total, gross_total, stored, uuid_string(invoice.id)));
    return id;
  };
  // The leading blank leaves the JSON and its values the same but changes the bytes that are
  // hashed.
  const Identifier blank = copy_row(" " + text, 23800, "X-1");
  const auto with_blank = detail(blank).value();
  EXPECT_FALSE(with_blank.integrity_ok);
  // The answer writes the snapshot in its canonical form, without the stored blank, even when the
  // integrity check has failed.
  EXPECT_EQ(store::record_text(with_blank.document).find(R"("snapshot": )"), std::string::npos);
  // Here the text still matches its hash, and it is the column that disagrees with the 23800 in
  // the snapshot.
  EXPECT_FALSE(detail(copy_row(text, 23801, "X-2")).value().integrity_ok);
}

}  // namespace
}  // namespace korvanta::core::invoice
