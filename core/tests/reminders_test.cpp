// Computing payment reminders over seeded invoices, payments and stored reminders: the order of the
// checks, the letter data field by field with its filled text, the fee chain over three letters,
// and the JSON forms of the letter data and the stored reminder.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/payments/payment_service.hpp"
#include "core/payments/reminders.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/invoice_seed.hpp"
#include "core/tests/master_data_support.hpp"
#include "store/rows/payment_reminder_rows.hpp"
#include "store/rows/record_row_json.hpp"

namespace korvanta::core::payments {
namespace {

using testing::InvoiceSeed;
using testing::repeated;

// Computes reminder letters for seeded invoices and checks amounts, filled text, refusals and JSON
// forms. Computing runs in a read transaction and yields the letter data or an error; storing a
// reminder computes it first and then inserts the result. Stored reminders and recorded payments
// are the state that later computations depend on: they settle which level may come next, the fees
// carried over and the amount still open. Letters therefore have to be stored in level order.
// Validation, level, naming and JSON tests need no database and stand outside the fixture.
class Reminders : public ::testing::Test {
 protected:
  // The defaults give a request that succeeds for an unpaid seeded invoice: that invoice is due on
  // 10 March 2026, so 11 March is its first overdue day, and the new deadline is 18 March.
  ReminderRequest request(const Identifier& invoice, store::ReminderLevel level = store::ReminderLevel::reminder,
                          Date on = Date{2026, 3, 11}) {
    return ReminderRequest{invoice, level, on, add_days(on, 7), 0, "Hallo {{kunde}}"};
  }
  Result<store::ReminderData> compute(const ReminderRequest& r) {
    return store::read_transaction(db.store(), [&](store::Transaction& tx) { return compute_reminder(tx, db.context(), r); });
  }
  // Gives the letter data as compact JSON or the error message, so one text comparison serves both
  // outcomes.
  std::string outcome(const ReminderRequest& r) {
    auto data = compute(r);
    return data ? to_compact_text(OrderedJson(*data)) : data.error().message();
  }
  // A reminder as issuing stores it, with its case document row.
  void store_reminder(const Identifier& invoice, store::ReminderLevel level, Money fee) {
    // The document row is written before the reminder that refers to it. Its source column gets an
    // empty JSON object, written as doubled braces for fmt.
    const Identifier document = new_id();
    const auto& ctx = db.context();
    db.exec(fmt::format(
        "INSERT INTO case_document (id, organization_id, job_id, issued_document_id, kind, title, file_name, media_type, "
        "size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by, archived_at) VALUES "
        "('{0}', '{1}', NULL, '{2}', 'reminder', 'Mahnung', 'm.pdf', 'application/pdf', 1, '{3}', '{{}}', 1, "
        "'2026-03-11T00:00:00.000Z', '2026-03-11T00:00:00.000Z', '{4}', '{4}', NULL)",
        uuid_string(document), uuid_string(ctx.organization_id), uuid_string(invoice), std::string(64, 'a'),
        uuid_string(ctx.actor_id)));
    // Goes through the same checks as any request, so the level must be the next one due and the
    // invoice overdue and not settled. The fee set here is what later letters count as previous
    // fees.
    store::ReminderData data = compute(with_fee(request(invoice, level), fee)).value();
    const store::PaymentReminder reminder{new_id(), ctx.organization_id, invoice, std::nullopt, document, data,
                                          new_record_meta(ctx.at, ctx.actor_id)};
    testing::in_write_transaction(db, [&](store::Transaction& tx) {
      return store::insert_payment_reminder_row(tx, reminder);
    }).value();
  }
  // Takes the request by value, so the caller's copy keeps its fee.
  static ReminderRequest with_fee(ReminderRequest r, Money fee) {
    r.fee = fee;
    return r;
  }
  // Records a cash payment under a new operation id; calling .value() means the tests rely on the
  // payment being accepted.
  void pay(const Identifier& invoice, Money amount) {
    testing::in_write_transaction(db, [&](store::Transaction& tx) {
      return payment_record(tx, db.context(), new_id(),
                            {invoice, amount, store::PaymentMethod::cash, Date{2026, 1, 30}, std::nullopt, std::nullopt});
    }).value();
  }

  testing::FrameDatabase db;
};

TEST(ReminderRequestChecks, TheFourChecksCollectInOrder) {
  // Valid on every point, with the deadline just one day after the reminder date, the shortest gap
  // allowed.
  const ReminderRequest base{new_id(), store::ReminderLevel::reminder, Date{2026, 3, 11}, Date{2026, 3, 12}, 0, "Text"};
  const auto with = [&](auto change) {
    ReminderRequest r = base;
    change(r);
    return r;
  };
  struct Case {
    const char* name;
    ReminderRequest request;
    FieldErrors errors;
  };
  // Unlike the reminder settings, the length here is measured before trimming: 8000 characters and
  // one blank are too long, and 8001 blanks are both missing and too long. The limit counts
  // characters, so 8000 ö pass.
  const Case cases[] = {
      {"valid, fee 0, deadline one day later", base, {}},
      {"blanks only", with([](ReminderRequest& r) { r.text = " \n "; }), {{"text", "required"}}},
      {"8000 characters", with([](ReminderRequest& r) { r.text = repeated("ö", 8000); }), {}},
      {"8000 and a trailing blank", with([](ReminderRequest& r) { r.text = repeated("ö", 8000) + " "; }),
       {{"text", "too_long"}}},
      {"8001 blanks", with([](ReminderRequest& r) { r.text = repeated(" ", 8001); }),
       {{"text", "required"}, {"text", "too_long"}}},
      {"fee -1 and deadline on the date",
       with([](ReminderRequest& r) {
         r.fee = -1;
         // Equal dates are refused: the deadline has to lie after the reminder date.
         r.deadline = r.reminder_date;
       }),
       {{"fee", "must_not_be_negative"}, {"deadline", "invalid"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(validate_reminder_request(c.request), c.errors) << c.name;
}

TEST_F(Reminders, TheChecksRunInTheirOrder) {
  // Seeded with the default gross of 50000 cents, 500,00 €, and no payment.
  const Identifier open = testing::seed_invoice(db.store(), db.context(), {});
  const Identifier paid = testing::seed_invoice(db.store(), db.context(), {.number = "RE-2"});
  // Pays the gross exactly, which leaves nothing outstanding.
  pay(paid, 50000);
  const Identifier overpaid = testing::seed_invoice(db.store(), db.context(), {.number = "RE-3"});
  // One cent too much, so the outstanding amount falls below zero and must still count as settled.
  pay(overpaid, 50001);
  const Identifier cancelled = testing::seed_invoice(db.store(), db.context(), {.number = "RE-4"});
  // Paid in full before it is cancelled, so that two refusals apply and the test shows which is
  // given first.
  pay(cancelled, 50000);
  const Identifier cancellation = testing::seed_cancellation(db.store(), db.context(), cancelled, {.number = "RE-4"});
  const Identifier unknown = new_id();
  struct Case {
    const char* name;
    ReminderRequest request;
    std::string error;
  };
  // Several cases break two rules at once to show the order: the negative fee is reported although
  // the invoice is unknown, and the cancellation although the invoice is paid. The last case falls
  // on the due date itself, when the invoice is not yet overdue.
  const Case cases[] = {
      {"field error before the invoice", with_fee(request(unknown), -1),
       "validation failed: fee: must_not_be_negative"},
      {"unknown", request(unknown), fmt::format("issued_document {} not found", uuid_string(unknown))},
      {"a cancellation", request(cancellation), "business rule violated: reminder_needs_invoice"},
      {"cancelled though paid", request(cancelled), "business rule violated: invoice_cancelled"},
      {"paid", request(paid), "business rule violated: invoice_settled"},
      {"overpaid", request(overpaid), "business rule violated: invoice_settled"},
      {"first letter before the reminder", request(open, store::ReminderLevel::first), "business rule violated: reminder_level_order"},
      {"on the due date", request(open, store::ReminderLevel::reminder, Date{2026, 3, 10}),
       "business rule violated: invoice_not_overdue"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.request), c.error) << c.name;

  // Without a due date the invoice is overdue from the day after its issue.
  const Identifier undated = testing::seed_invoice(db.store(), db.context(), {.number = "RE-5", .due_date = std::nullopt});
  // The seeded invoice is dated 20 January 2026, so that day is refused and 21 January is
  // accepted.
  EXPECT_EQ(outcome(request(undated, store::ReminderLevel::reminder, Date{2026, 1, 20})),
            "business rule violated: invoice_not_overdue");
  EXPECT_TRUE(compute(request(undated, store::ReminderLevel::reminder, Date{2026, 1, 21})));
}

TEST_F(Reminders, TheLetterDataIsTheFrozenInvoiceWithItsPlaceholdersFilled) {
  // The recipient contains a placeholder and markup of its own. In the filled text its {{iban}} is
  // replaced too, while recipient_name in the data keeps it as written.
  const Identifier invoice = testing::seed_invoice(db.store(), db.context(), {.gross = 123456, .recipient = "{{iban}} & <b>Blech</b>"});
  // 123456 less 23456 leaves 100000 cents outstanding. With the fee of 250 below, the total is
  // 100250, printed as 1.002,50 €.
  pay(invoice, 23456);
  ReminderRequest r = request(invoice);
  r.fee = 250;
  // The blanks and line feeds at the ends are trimmed. Names match by exact case, so {{Kunde}}
  // stays as it is, just like the unknown name, while the second {{kunde}} is filled like the
  // first.
  r.text =
      "  \n{{kunde}}|{{rechnungsnummer}}|{{rechnungsdatum}}|{{faelligkeitsdatum}}|{{betrag}}|{{gebuehren}}|"
      "{{gesamtbetrag}}|{{zahlungsziel}}|{{kontoinhaber}}|{{iban}}|{{bic}}|{{bankname}}|{{firmenname}}|"
      "{{Kunde}}|{{unbekannt}}|{{kunde}} \n";
  const std::string filled =
      "DE89370400440532013000 & <b>Blech</b>|RE-2026-0001|20.01.2026|10.03.2026|1.000,00 €|2,50 €|1.002,50 €|"
      "18.03.2026|Dellen GmbH|DE89370400440532013000|COBADEFFXXX|Commerzbank|Dellen GmbH|{{Kunde}}|{{unbekannt}}|"
      "DE89370400440532013000 & <b>Blech</b>";
  // The quadrupled braces around iban become double ones in the expected text. The filled letter
  // is an argument, so fmt leaves its braces alone.
  EXPECT_EQ(outcome(r),
            fmt::format(R"({{"level":"reminder","reminder_date":"2026-03-11","deadline":"2026-03-18",)"
                        R"("invoice_number":"RE-2026-0001","invoice_date":"2026-01-20","invoice_due_date":"2026-03-10",)"
                        R"("recipient_name":"{{{{iban}}}} & <b>Blech</b>","invoice_gross":123456,"paid":23456,)"
                        R"("outstanding":100000,"previous_fees":0,"fee":250,"total":100250,"text":"{}"}})",
                        filled));
  // Computing writes nothing and gives the same data again.
  EXPECT_EQ(compute(r).value(), compute(r).value());
  EXPECT_EQ(db.frame_rows(), 3);  // the payment's own
}

TEST_F(Reminders, BankPlaceholdersAreEmptyWhereTheIssuerHasNone) {
  const std::string text = "[{{kontoinhaber}}|{{iban}}|{{bic}}|{{bankname}}]";
  const Identifier none = testing::seed_invoice(db.store(), db.context(), {.bank = std::nullopt});
  const Identifier no_bic = testing::seed_invoice(
      db.store(), db.context(), {.number = "RE-2", .bank = store::BankAccount{"Mia", "DE02", std::nullopt, "Sparkasse"}});
  ReminderRequest r = request(none);
  r.text = text;
  EXPECT_EQ(compute(r)->text, "[|||]");
  // Only the invoice changes. Its account lacks just the BIC, so one gap stays empty between the
  // bars and the other values keep their places.
  r.invoice_id = no_bic;
  EXPECT_EQ(compute(r)->text, "[Mia|DE02||Sparkasse]");
}

TEST_F(Reminders, FeesChainOverTheThreeLettersAndPaymentsCountWithTheirReversals) {
  const Identifier invoice = testing::seed_invoice(db.store(), db.context(), {});
  // The lambda needs its explicit return type because TRY leaves it early with the error of a
  // failed step; .value() at the end then brings that error to light.
  testing::in_write_transaction(db, [&](store::Transaction& tx) -> Result<void> {
    const auto payment = TRY(payment_record(tx, db.context(), new_id(),
                                            {invoice, 20000, store::PaymentMethod::cash, Date{2026, 1, 30}, std::nullopt,
                                             std::nullopt}));
    // Computed inside the same transaction, so the payment counts before it is committed: 50000
    // less 20000 is 30000.
    EXPECT_EQ(TRY(compute_reminder(tx, db.context(), request(invoice))).outstanding, 30000);
    // The reversal cancels the payment out, so paid returns to 0 and the full 50000 is open again.
    TRY(payment_reverse(tx, db.context(), new_id(), payment.id, Date{2026, 1, 31}, "Rückbuchung"));
    const store::ReminderData data = TRY(compute_reminder(tx, db.context(), request(invoice)));
    EXPECT_EQ(data.paid, 0);
    EXPECT_EQ(data.outstanding, 50000);
    return {};
  }).value();

  store_reminder(invoice, store::ReminderLevel::reminder, 500);
  // The reminder has been sent, so asking for the same level again breaks the order.
  EXPECT_EQ(outcome(request(invoice)), "business rule violated: reminder_level_order");
  store_reminder(invoice, store::ReminderLevel::first, 1000);
  // Earlier fees of 500 and 1000 make 1500, and this letter adds 1500 more. The total is 50000 +
  // 1500 + 1500 = 53000.
  ReminderRequest second = with_fee(request(invoice, store::ReminderLevel::second), 1500);
  second.text = "{{gebuehren}} / {{gesamtbetrag}}";
  const store::ReminderData data = compute(second).value();
  EXPECT_EQ(data.previous_fees, 1500);
  EXPECT_EQ(data.total, 50000 + 3000);
  // The fee placeholder shows the fees of all letters together, 30,00 €, and not only the 15,00 €
  // of this one.
  EXPECT_EQ(data.text, "30,00 € / 530,00 €");
  // Two letters are out, and the next level is given as a number: 2 for the second letter.
  EXPECT_EQ(store::read_transaction(db.store(), [&](store::Transaction& tx) {
              return next_reminder_level(tx, db.context(), invoice);
            }).value(),
            2u);
  store_reminder(invoice, store::ReminderLevel::second, 1500);
  // Once the last letter is stored, each level gives the same refusal, even those that would
  // otherwise break the order.
  for (auto level : {store::ReminderLevel::reminder, store::ReminderLevel::first, store::ReminderLevel::second}) {
    EXPECT_EQ(outcome(request(invoice, level)), "business rule violated: reminder_levels_exhausted");
  }
  const std::string overview = reminder_overview_answer(store::read_transaction(db.store(), [&](store::Transaction& tx) {
                                                          return invoice_reminder_overview(tx, db.context(), invoice);
                                                        }).value());
  const Json parsed_overview = parse_json(overview).value();
  ASSERT_EQ(parsed_overview["reminders"].size(), 3u);
  EXPECT_EQ(parsed_overview["reminders"][1]["data"]["level"], "first");
  // Null tells the reader of the answer that no further letter can follow.
  EXPECT_TRUE(parsed_overview["next_level"].is_null());
  // The data column holds the same bytes as the record text's data member.
  const std::string column = db.text("SELECT data FROM payment_reminder WHERE level = 'first'");
  // Searched in the raw text and not in the parsed form, because parsing would hide differences in
  // spacing or member order.
  EXPECT_NE(overview.find(R"("data":)" + column + R"(,"version":1)"), std::string::npos) << overview;
  // The inner query fixes the order by rowid before the levels are joined, so the text shows the
  // order of insertion.
  EXPECT_EQ(db.text("SELECT group_concat(level) FROM (SELECT level FROM payment_reminder ORDER BY rowid)"), "reminder,first,second");
}

TEST(ReminderLevels, TheHighestSentCountsWhateverOrderTheyComeIn) {
  using L = store::ReminderLevel;
  // No letters give no level. In the other lists the highest level wins wherever it stands: in the
  // last one, second is in the middle.
  const std::pair<std::vector<L>, std::optional<L>> cases[] = {
      {{}, std::nullopt},
      {{L::reminder}, L::reminder},
      {{L::first, L::reminder}, L::first},
      {{L::reminder, L::second, L::first}, L::second},
  };
  for (const auto& [levels, highest] : cases) EXPECT_EQ(highest_reminder_level(levels), highest);
}

TEST(ReminderLetterNames, TheTitleKeepsTheNumberAndTheFileNameKeepsItWhole) {
  struct Case {
    store::ReminderLevel level;
    const char* number;
    const char* title;
    const char* file_name;
  };
  const Case cases[] = {
      {store::ReminderLevel::reminder, "RE-2025-0001", "Zahlungserinnerung RE-2025-0001",
       "Zahlungserinnerung RE-2025-0001 2025-04-02.pdf"},
      {store::ReminderLevel::first, "RE/2025\\7", "1. Mahnung RE/2025\\7", "1-Mahnung RE-2025-7 2025-04-02.pdf"},
      {store::ReminderLevel::second, "A. B", "2. Mahnung A. B", "2-Mahnung A. B 2025-04-02.pdf"},
  };
  // Only level, number and date are set, so the title and the file name must not depend on any
  // other member. The file name turns slash and backslash into hyphens and writes "1-Mahnung"
  // where the title has "1. Mahnung"; the dot inside the number "A. B" stays.
  for (const auto& c : cases) {
    store::ReminderData data;
    data.level = c.level;
    data.invoice_number = c.number;
    data.reminder_date = Date{2025, 4, 2};
    EXPECT_EQ(reminder_document_title(data), c.title);
    EXPECT_EQ(reminder_file_name(data), c.file_name);
  }
}

TEST(ReminderForms, TheLetterDataAndTheRecordReadBackAsTheyWereWritten) {
  // The amounts follow the recipient in the order gross, paid, outstanding, previous fees, fee and
  // total: 500 outstanding plus a fee of 100 makes 600.
  store::ReminderData data{store::ReminderLevel::first, Date{2026, 3, 11}, Date{2026, 3, 18}, "RE-1", Date{2026, 1, 20},
                           std::nullopt, "Anna", 500, 0, 500, 0, 100, 600, "Text"};
  const std::string text = to_compact_text(OrderedJson(data));
  EXPECT_EQ(text,
            R"({"level":"first","reminder_date":"2026-03-11","deadline":"2026-03-18","invoice_number":"RE-1",)"
            R"("invoice_date":"2026-01-20","invoice_due_date":null,"recipient_name":"Anna","invoice_gross":500,)"
            R"("paid":0,"outstanding":500,"previous_fees":0,"fee":100,"total":600,"text":"Text"})");
  EXPECT_EQ(from_json_text<store::ReminderData>(text).value(), data);
  std::string without_due = text;
  // The 24 characters replaced are the whole due date member with its comma. Reading must take the
  // missing date as none and skip the unknown member with its nested array.
  without_due.replace(without_due.find(R"("invoice_due_date":null,)"), 24, R"("extra":[1,2],)");
  EXPECT_EQ(from_json_text<store::ReminderData>(without_due).value(), data);

  std::string no_fees = text;
  // Removes the 18 characters of the member and its comma. Unlike the due date, this amount is
  // required, so its absence is an error that names the field.
  no_fees.replace(no_fees.find(R"("previous_fees":0,)"), 18, "");
  EXPECT_TRUE(from_json_text<store::ReminderData>(no_fees).error().text().starts_with("missing field `previous_fees` at line 1"));
  std::string capital = text;
  // The first match is the value of level, the opening member of the text. Level names are matched
  // by exact case.
  capital.replace(capital.find(R"("first")"), 7, R"("First")");
  EXPECT_TRUE(from_json_text<store::ReminderData>(capital).error().text().starts_with(
      "unknown variant `First`, expected one of `reminder`, `first`, `second` at line 1"));

  // The timestamp carries 123 milliseconds, so a form that dropped fractions of a second would
  // fail the round trip below.
  const store::PaymentReminder reminder{new_id(), new_id(), new_id(), std::nullopt, new_id(), data,
                                        new_record_meta(Timestamp::from_millis(1769847300123), new_id())};
  const std::string record = to_compact_text(OrderedJson(reminder));
  EXPECT_NE(record.find(R"(,"job_id":null,"case_document_id":")"), std::string::npos) << record;
  // The letter data must sit in the record with the same bytes as on its own, directly followed by
  // the version.
  EXPECT_NE(record.find(R"(,"data":)" + text + R"(,"version":1,)"), std::string::npos) << record;
  EXPECT_EQ(from_json_text<store::PaymentReminder>(record).value(), reminder);
}

}  // namespace
}  // namespace korvanta::core::payments
