// Recording and reversing payments on a migrated database with seeded invoices: the order of the
// checks, what a payment row and its change hold, replays, and the job following the balance.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "core/invoice/billing_status.hpp"
#include "core/payments/payment_service.hpp"
#include "core/tests/invoice_seed.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/master_data_support.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::payments {
namespace {

using testing::field_errors_of;
using testing::InvoiceSeed;
using testing::repeated;

// The test runner builds this fixture anew for each test, so no rows carry over and the tests may
// reuse invoice numbers. The record and reverse helpers run each call in a write transaction of
// its own, which lets a test look at the database between two calls.
class Payments : public ::testing::Test {
 protected:
  // The fixture's operation time is 2026-01-31T08:15:00.123Z, so tomorrow is 2026-02-01.
  PaymentInput input(const Identifier& document, Money amount) {
    // A valid base: the day lies one before the operation's day, and reference and note are unset.
    return PaymentInput{document, amount, store::PaymentMethod::bank_transfer, Date{2026, 1, 30}, std::nullopt,
                        std::nullopt};
  }
  // The input is taken by value, so a test can send the same one twice, as the replay test does.
  Result<store::Payment> record(const Identifier& op, PaymentInput in) {
    return testing::in_write_transaction(
        db, [&](store::Transaction& tx) { return payment_record(tx, db.context(), op, std::move(in)); });
  }
  // A fresh operation id makes the call a new request; tests of repeated operations pass the id
  // themselves.
  Result<store::Payment> record(PaymentInput in) { return record(new_id(), std::move(in)); }
  Result<store::Payment> reverse(const Identifier& op, const Identifier& payment, Date on, std::string reason) {
    return testing::in_write_transaction(db, [&](store::Transaction& tx) {
      return payment_reverse(tx, db.context(), op, payment, on, std::move(reason));
    });
  }
  Result<store::Payment> reverse(const Identifier& payment, std::string reason) {
    // The day is the fixture's operation day, so it cannot fail the check for future days.
    return reverse(new_id(), payment, Date{2026, 1, 31}, std::move(reason));
  }
  std::string job_status(const Identifier& job) {
    return db.text(fmt::format("SELECT status FROM job WHERE id = '{}'", uuid_string(job)));
  }
  // A test takes this sum before and after calls that must write nothing. One stray payment row
  // alone would already raise it by one.
  std::int64_t written() { return db.count("payment") + db.frame_rows(); }

  testing::FrameDatabase db;
};

// Turns success and failure alike into one text, so a table can compare either with a string, and
// an unexpected success shows the whole payment in the failed assertion.
std::string outcome(const Result<store::Payment>& result) {
  return result ? to_compact_text(OrderedJson(*result)) : result.error().message();
}

// The document id is never stored: these checks look at the input alone, and whether the document
// exists is tested with the recording.
TEST_F(Payments, TheInputChecksCollectEveryErrorInTheirOrder) {
  const Identifier document = new_id();
  struct Case {
    const char* name;
    PaymentInput input;
    FieldErrors errors;
  };
  // The base is one cent received the day before the operation, which the first case proves valid.
  // The errors of a case therefore come from its change alone.
  const auto with = [&](auto change) {
    PaymentInput in = input(document, 1);
    change(in);
    return in;
  };
  // Most cases sit on both sides of a limit. The day may be one past the operation's: 1 February
  // passes and 2 February does not. Lengths count characters, not bytes: 200 umlauts take 400
  // bytes in UTF-8 and pass. They also count the trimmed text: two blanks, 200 letters and a line
  // break are 203 characters as sent, but 200 after trimming.
  const Case cases[] = {
      {"one cent", with([](PaymentInput&) {}), {}},
      {"zero", with([](PaymentInput& i) { i.amount = 0; }), {{"amount", "must_be_positive"}}},
      {"minus one", with([](PaymentInput& i) { i.amount = -1; }), {{"amount", "must_be_positive"}}},
      {"tomorrow", with([](PaymentInput& i) { i.received_on = Date{2026, 2, 1}; }), {}},
      {"the day after", with([](PaymentInput& i) { i.received_on = Date{2026, 2, 2}; }), {{"received_on", "in_future"}}},
      {"years ago", with([](PaymentInput& i) { i.received_on = Date{2001, 5, 1}; }), {}},
      {"200 umlauts", with([](PaymentInput& i) { i.reference = repeated("ü", 200); }), {}},
      {"201 characters", with([](PaymentInput& i) { i.reference = repeated("x", 201); }), {{"reference", "too_long"}}},
      {"200 and blanks", with([](PaymentInput& i) { i.reference = "  " + repeated("x", 200) + "\n"; }), {}},
      {"2000 note", with([](PaymentInput& i) { i.note = repeated("n", 2000); }), {}},
      {"2001 note", with([](PaymentInput& i) { i.note = repeated("n", 2001); }), {{"note", "too_long"}}},
      {"all four",
       with([](PaymentInput& i) {
         // Four faults at once show that the checks do not stop at the first. The comparison
         // covers the order too: amount, day, reference, note.
         i.amount = 0;
         i.received_on = Date{2026, 2, 2};
         i.reference = repeated("r", 201);
         i.note = repeated("n", 2001);
       }),
       {{"amount", "must_be_positive"}, {"received_on", "in_future"}, {"reference", "too_long"}, {"note", "too_long"}}},
  };
  for (const auto& c : cases) {
    // An empty list means the input was accepted, since an error of another kind throws in
    // field_errors_of instead of passing as empty.
    EXPECT_EQ(field_errors_of(validate_payment_input(db.context(), c.input)), c.errors) << c.name;
  }
}

TEST_F(Payments, ARecordedPaymentIsTheTrimmedInputWithTheContextsWhoAndWhen) {
  const Identifier invoice = testing::seed_invoice(db.store(), db.context(), {});
  PaymentInput in = input(invoice, 60000);  // more than the 500,00 € open: accepted
  in.reference = "  Überweisung 4711 \t";
  // Nothing is left of this note after trimming, so it must be stored as null and not as an empty
  // text.
  in.note = " \n ";
  const auto paid = record(in);
  ASSERT_TRUE(paid) << paid.error().message();
  EXPECT_EQ(paid->reference, "Überweisung 4711");
  EXPECT_EQ(paid->note, std::nullopt);
  const auto& ctx = db.context();
  // The doubled braces are the format library's way to write one brace. Comparing the text holds
  // the key order and the explicit nulls as well as the values, and shows that time, person and
  // device come from the context.
  EXPECT_EQ(outcome(paid),
            fmt::format(R"({{"id":"{}","organization_id":"{}","document_id":"{}","amount":60000,"method":"bank_transfer",)"
                        R"("received_on":"2026-01-30","reference":"Überweisung 4711","note":null,)"
                        R"("reverses_payment_id":null,"recorded_at":"2026-01-31T08:15:00.123Z","recorded_by":"{}",)"
                        R"("device_id":"{}"}})",
                        uuid_string(paid->id), uuid_string(ctx.organization_id), uuid_string(invoice),
                        uuid_string(ctx.actor_id), uuid_string(ctx.device_id)));
  // The payment's own id is the entity here, not the invoice's; the invoice appears only in the
  // details.
  const Json audit = testing::audit_of(db, paid->id);
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]["action"], "recorded");
  EXPECT_EQ(audit[0]["entity_version"], 1);
  EXPECT_EQ(audit[0]["details"], fmt::format(R"({{"amount":60000,"document_id":"{}"}})", uuid_string(invoice)));
  const Json outbox = testing::outbox_of(db, paid->id);
  ASSERT_EQ(outbox.size(), 1u);
  // The payload is compared with the text that Json writes, not with that of outcome(), which
  // writes the ordered form directly.
  EXPECT_EQ(outbox[0]["payload"], to_compact_text(Json(OrderedJson(*paid))));
  // Read back as the replay reads it.
  EXPECT_EQ(from_json_text<store::Payment>(outcome(paid)).value(), *paid);
}

// The order shows because the amount is zero in every case of the table: the first three answers
// would read must_be_positive if the input were checked before the document. Only the last case,
// an open invoice, gets that far.
TEST_F(Payments, RecordingIsRefusedInTheOrderOfItsChecksAndLeavesNothing) {
  const InvoiceSeed seed;
  const Identifier invoice = testing::seed_invoice(db.store(), db.context(), seed);
  const Identifier cancelled = testing::seed_invoice(db.store(), db.context(), {.number = "RE-2026-0002"});
  const Identifier cancellation =
      testing::seed_cancellation(db.store(), db.context(), cancelled, {.number = "RE-2026-0002"});
  const Identifier unknown = new_id();
  const auto other = db.add_organization("Andere");
  struct Case {
    PaymentInput input;
    std::string error;
  };
  const Case cases[] = {
      {input(unknown, 0), fmt::format("issued_document {} not found", uuid_string(unknown))},
      {input(cancellation, 0), "business rule violated: payments_only_on_invoices"},
      {input(cancelled, 0), "business rule violated: document_cancelled"},
      {input(invoice, 0), "validation failed: amount: must_be_positive"},
  };
  // Taken after the seeding, so that the invoices and the cancellation do not count as written by
  // the refused calls.
  const auto before = written();
  for (const auto& c : cases) EXPECT_EQ(outcome(record(c.input)), c.error);
  // Another organization's invoice is not found either.
  const Identifier op = new_id();
  // The amount is valid and the invoice exists, so the refusal comes from the other organization's
  // context alone. The answer is the same as for an unknown id.
  EXPECT_EQ(outcome(testing::in_write_transaction(db, [&](store::Transaction& tx) {
              return payment_record(tx, other, op, input(invoice, 100));
            })),
            fmt::format("issued_document {} not found", uuid_string(invoice)));
  EXPECT_EQ(written(), before);
}

TEST_F(Payments, AReversalNegatesThePaymentAndTakesTheTrimmedReason) {
  const Identifier invoice = testing::seed_invoice(db.store(), db.context(), {});
  PaymentInput in = input(invoice, 5000);
  // Differs from the helper's bank_transfer, so the method found on the reversal below can only
  // come from the payment it reverses.
  in.method = store::PaymentMethod::card_external;
  in.reference = "Beleg 17";
  in.note = "Anzahlung";
  const store::Payment paid = record(in).value();
  // Earlier than the payment itself: accepted.
  const auto reversal = reverse(new_id(), paid.id, Date{2026, 1, 2}, "  doppelt gebucht \n");
  ASSERT_TRUE(reversal) << reversal.error().message();
  EXPECT_NE(reversal->id, paid.id);
  EXPECT_EQ(reversal->document_id, invoice);
  // The reversal is a payment row of its own: 5000 becomes -5000 on the same document, and the two
  // add up to zero. Method and reference are copied from the payment, while the day and the note
  // come from the call, so "Anzahlung" does not carry over.
  EXPECT_EQ(reversal->amount, -5000);
  EXPECT_EQ(reversal->method, store::PaymentMethod::card_external);
  EXPECT_EQ(reversal->reference, "Beleg 17");
  EXPECT_EQ(reversal->received_on, (Date{2026, 1, 2}));
  EXPECT_EQ(reversal->note, "doppelt gebucht");
  EXPECT_EQ(reversal->reverses_payment_id, paid.id);
  const Json audit = testing::audit_of(db, reversal->id);
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]["action"], "reversed");
  EXPECT_EQ(audit[0]["details"], fmt::format(R"({{"amount":-5000,"document_id":"{}"}})", uuid_string(invoice)));
  // The reversed payment keeps its one entry.
  EXPECT_EQ(testing::audit_of(db, paid.id).size(), 1u);
}

TEST_F(Payments, ReversingIsRefusedInTheOrderOfItsChecksAndLeavesNothing) {
  const Identifier invoice = testing::seed_invoice(db.store(), db.context(), {});
  // Three payments in three states: one already reversed, one still open to a reversal, and the
  // reversal itself.
  const store::Payment paid = record(input(invoice, 5000)).value();
  const store::Payment open = record(input(invoice, 700)).value();
  const store::Payment reversal = reverse(paid.id, "Irrtum").value();
  const Identifier unknown = new_id();
  struct Case {
    Identifier payment;
    Date on;
    std::string reason;
    std::string error;
  };
  const Date today{2026, 1, 31};
  // The first three cases also have an empty reason, yet answer with the state of the payment, so
  // that state is checked before the reason. The last one names the field note, because the reason
  // is stored as the reversal's note and shares its limit of 2000 characters.
  const Case cases[] = {
      {unknown, today, "", fmt::format("payment {} not found", uuid_string(unknown))},
      {reversal.id, today, "", "business rule violated: cannot_reverse_a_reversal"},
      {paid.id, today, "", "business rule violated: payment_already_reversed"},
      {open.id, today, " \t\n", "validation failed: reason: required"},
      // The reason is only asked for once nothing else failed.
      {open.id, Date{2026, 2, 3}, " ", "validation failed: received_on: in_future"},
      {open.id, today, repeated("g", 2001), "validation failed: note: too_long"},
  };
  const auto before = written();
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(reverse(new_id(), c.payment, c.on, c.reason)), c.error) << c.reason.size();
  }
  EXPECT_EQ(written(), before);
}

TEST_F(Payments, ARepeatedOperationAnswersItsPaymentAndAnyOtherRequestIsAMismatch) {
  const Identifier invoice = testing::seed_invoice(db.store(), db.context(), {});
  const Identifier op = new_id();
  PaymentInput in = input(invoice, 2500);
  in.reference = "Ref";
  const store::Payment first = record(op, in).value();
  const auto before = written();
  // The same id with the same input answers the stored payment, the same id and time included,
  // instead of recording 2500 a second time.
  EXPECT_EQ(record(op, in).value(), first);
  const std::string mismatch = fmt::format("operation {} was already applied with a different request", uuid_string(op));
  PaymentInput more = in;
  more.amount = 2600;
  PaymentInput blank = in;
  // Trimmed, this is the same reference, but the request is compared as it was sent, so one added
  // blank makes it a different one.
  blank.reference = "Ref ";
  EXPECT_EQ(outcome(record(op, more)), mismatch);
  EXPECT_EQ(outcome(record(op, blank)), mismatch);
  // An id used for a recording cannot serve a reversal either, even one that would be valid under
  // a fresh id.
  EXPECT_EQ(outcome(reverse(op, first.id, Date{2026, 1, 31}, "x")), mismatch);
  // One count covers the replay and the three mismatches above.
  EXPECT_EQ(written(), before);

  const Identifier reverse_op = new_id();
  const store::Payment reversal = reverse(reverse_op, first.id, Date{2026, 1, 31}, "x").value();
  // The payment is already reversed by now, which would refuse a new operation. The replay has to
  // be recognised before that check to get its answer.
  EXPECT_EQ(reverse(reverse_op, first.id, Date{2026, 1, 31}, "x").value(), reversal);
  EXPECT_EQ(outcome(reverse(reverse_op, first.id, Date{2026, 1, 31}, "x ")),
            fmt::format("operation {} was already applied with a different request", uuid_string(reverse_op)));
}

TEST_F(Payments, TheJobFollowsTheBalanceOfItsInvoice) {
  const Identifier job = testing::seed_job(db.store(), db.context(), store::JobStatus::abgerechnet);
  const Identifier invoice = testing::seed_invoice(db.store(), db.context(), {.gross = 50000, .job_id = job});
  // One cent short of the 50000 of the invoice: the job stays as it is and gets no audit entry.
  const store::Payment most = record(input(invoice, 49999)).value();
  EXPECT_EQ(job_status(job), "abgerechnet");
  EXPECT_TRUE(testing::audit_of(db, job).empty());

  const store::Payment rest = record(input(invoice, 1)).value();
  EXPECT_EQ(job_status(job), "bezahlt");
  // Takes back the last cent, so 49999 of 50000 are paid again and the job returns to its earlier
  // status.
  reverse(rest.id, "Rücklastschrift").value();
  EXPECT_EQ(job_status(job), "abgerechnet");
  const Json audit = testing::audit_of(db, job);
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_EQ(audit[0]["details"], R"({"from":"abgerechnet","reason":"billing","to":"bezahlt"})");
  EXPECT_EQ(audit[1]["details"], R"({"from":"bezahlt","reason":"billing","to":"abgerechnet"})");
  // The seeding wrote no audit entry for the job, so its two moves are the only ones and carry
  // versions 2 and 3.
  EXPECT_EQ(audit[0]["entity_version"], 2);
  EXPECT_EQ(audit[1]["entity_version"], 3);
  // The job's move belongs to the operation of the payment that caused it. The reversal is logged
  // under its own id, so this query finds a single row.
  EXPECT_EQ(audit[0]["operation_id"], db.text(fmt::format(
      "SELECT operation_id FROM audit_log WHERE entity_id = '{}'", uuid_string(rest.id))));
  (void)most;
}

// The decision table of the sync, run as the last step of a payment would run it.
TEST_F(Payments, TheBillingStatusFollowsTheDecisionTable) {
  struct Case {
    const char* name;
    store::JobStatus status;
    // Per invoice: gross, paid, cancelled.
    std::vector<std::tuple<Money, Money, bool>> invoices;
    std::string after;
  };
  using S = store::JobStatus;
  // A cancelled invoice drops out of the balance: next to one of 20000 that is fully paid, the job
  // stays bezahlt, and with no other invoice it falls back to abgeschlossen. One open invoice is
  // enough to hold the job at abgerechnet, even if the other is paid in full. A job in work or
  // cancelled keeps its status whatever its invoices say.
  const Case cases[] = {
      {"work still going on", S::in_bearbeitung, {{50000, 0, false}}, "in_bearbeitung"},
      {"cancelled job", S::storniert, {{50000, 50000, false}}, "storniert"},
      {"first invoice issued", S::abgeschlossen, {{50000, 0, false}}, "abgerechnet"},
      {"overpaid", S::abgerechnet, {{50000, 60000, false}}, "bezahlt"},
      {"only invoice cancelled", S::abgerechnet, {{50000, 0, true}}, "abgeschlossen"},
      {"cancelled and paid", S::bezahlt, {{50000, 0, true}, {20000, 20000, false}}, "bezahlt"},
      {"no invoice", S::bezahlt, {}, "abgeschlossen"},
      {"one of two open", S::bezahlt, {{50000, 50000, false}, {100, 0, false}}, "abgerechnet"},
      {"nothing changes", S::abgerechnet, {{50000, 10, false}}, "abgerechnet"},
  };
  // Runs on across the cases, since they share one database and the invoices need different
  // numbers.
  int number = 0;
  for (const auto& c : cases) {
    const Identifier job = testing::seed_job(db.store(), db.context(), c.status);
    for (const auto& [gross, paid, cancelled] : c.invoices) {
      const InvoiceSeed seed{.gross = gross, .number = fmt::format("RE-{}", ++number), .job_id = job};
      const Identifier id = testing::seed_invoice(db.store(), db.context(), seed);
      if (paid > 0) {
        // Written by SQL and not through payment_record, which would already move the job and
        // leave nothing for the sync call below to show.
        db.exec(fmt::format(
            "INSERT INTO payment VALUES ('{}', '{}', '{}', {}, 'cash', '2026-01-30', NULL, NULL, NULL, "
            "'2026-01-30T00:00:00.000Z', '{}', '{}')",
            uuid_string(new_id()), uuid_string(db.context().organization_id), uuid_string(id), paid,
            uuid_string(db.context().actor_id), uuid_string(db.context().device_id)));
      }
      if (cancelled) testing::seed_cancellation(db.store(), db.context(), id, seed);
    }
    // Taken after the seeding, so the difference below holds only what the sync wrote.
    const auto before = db.frame_rows();
    const Identifier op = new_id();
    const auto synced = testing::in_write_transaction(db, [&](store::Transaction& tx) {
      ActionScope scope(tx, db.context(), op, kRecordPaymentAction);
      return invoice::sync_job_billing_status(scope, job);
    });
    ASSERT_TRUE(synced) << c.name << ": " << synced.error().message();
    EXPECT_EQ(job_status(job), c.after) << c.name;
    const bool moved = c.after != store::job_status_key(c.status);
    // A move adds two frame rows and an unchanged status none, so a sync without effect leaves no
    // trace.
    EXPECT_EQ(db.frame_rows() - before, moved ? 2 : 0) << c.name;
  }
}

}  // namespace
}  // namespace korvanta::core::payments
