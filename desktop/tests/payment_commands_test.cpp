// The payment and reminder settings commands through the real dispatcher table, on a database file
// of the test's own with an invoice seeded into it: what is refused before a body runs, the
// answers with their exact bytes, and what the rows hold afterwards.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "base/identifier.hpp"
#include "core/payments/reminder_settings.hpp"
#include "core/tests/invoice_seed.hpp"
#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

// Gives a fresh id at each call, already quoted as JSON text, so a format string can splice it in
// bare. To send one operation twice, keep the returned string and pass it again.
std::string op() { return json_string_text(uuid_string(new_id())); }

class PaymentCommands : public CommandTest {
 protected:
  // The job is seeded first because its id goes into the invoice. The guard lives to the end of
  // SetUp, so both rows are written under one hold of the store. The gross of 30000 and the status
  // abgerechnet are the starting point the tests below count from.
  void SetUp() override {
    open_workspace();
    context_ = workspace_context();
    auto guard = state_->lock_store();
    job_ = core::testing::seed_job(guard.store(), context_, store::JobStatus::abgerechnet);
    invoice_ = core::testing::seed_invoice(guard.store(), context_, {.gross = 30000, .job_id = job_});
  }

  // Both arguments go into the request unquoted, so they must be JSON already. That lets a test
  // send an input as an object, as an array or with a value of the wrong type.
  std::string record(std::string_view op_id, std::string_view input) {
    return call_text("record_payment", fmt::format(R"({{"opId":{},"input":{}}})", op_id, input));
  }
  // The amount is raw text, so "12.5" reaches the command as a fraction. The rest replaces method
  // and date together: passing just a method leaves received_on out.
  std::string input(std::string_view amount, std::string_view rest = R"("method":"cash","received_on":"2026-01-02")") {
    return fmt::format(R"({{"document_id":"{}","amount":{},{}}})", uuid_string(invoice_), amount, rest);
  }
  // Reads the row directly instead of through a command. The step inside the EXPECT_TRUE is what
  // moves the statement onto the row, so it must stay ahead of column_text, and the text is copied
  // into a string before statement and guard go away.
  std::string job_status() {
    auto guard = state_->lock_store();
    auto stmt = guard.store().connection.prepare(
        fmt::format("SELECT status FROM job WHERE id = '{}'", uuid_string(job_)));
    EXPECT_TRUE(stmt && stmt->step().value_or(false));
    return std::string(stmt->column_text(0));
  }

  // Besides seeding the rows, it supplies the organization, actor and device ids expected in a
  // payment's answer.
  store::OperationContext context_;
  Identifier job_;
  Identifier invoice_;
};

TEST_F(PaymentCommands, TheInputIsRefusedWhereItCannotBeRead) {
  struct Case {
    const char* what;
    std::string input;
    std::string reason;
  };
  const std::string id = uuid_string(invoice_);
  // These fail while the input is being read, so the answer names the argument and the command.
  // The last case uses the array form and has five of the six elements.
  const Case cases[] = {
      {"fractional amount", input("12.5"), "invalid type: floating point `12.5`, expected i64"},
      {"unknown method", input("1", R"("method":"paypal","received_on":"2026-01-02")"),
       "unknown variant `paypal`, expected one of `cash`, `bank_transfer`, `card_external`, `other`"},
      {"no date", input("1", R"("method":"cash")"), "missing field `received_on`"},
      {"five values", fmt::format(R"(["{}",1,"cash","2026-01-02",null])", id),
       "invalid length 5, expected struct PaymentInput with 6 elements"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(record(op(), c.input), bad_arg("input", "record_payment", c.reason)) << c.what;
  }
  // Here the input is readable and "o-1" is valid JSON text, so the refusal comes from the id
  // check and is a validation error, not an argument error.
  EXPECT_EQ(record(R"("o-1")", input("1")), error_of("validation", "invalid_id", "invalid id o-1"));
  EXPECT_EQ(count("payment"), 0);
}

TEST_F(PaymentCommands, APaymentAndItsReversalAnswerTheirRowsAndMoveTheJob) {
  // Both failures come back in one answer, amount before received_on, once in the message and once
  // in the list of codes.
  const std::string refused = record(op(), input("0", R"("method":"cash","received_on":"2027-01-01","note":" ")"));
  EXPECT_EQ(refused, error_of("validation", "validation_failed",
                              "validation failed: amount: must_be_positive, received_on: in_future",
                              R"([{"code":"must_be_positive","field":"amount"},{"code":"in_future","field":"received_on"}])"));

  // The same input as an array: document, amount, method, date, reference, note. The reference is
  // sent as " R-1 " and must come back without its blanks.
  const std::string paid = record(op(), fmt::format(R"(["{}",30000,"bank_transfer","2026-01-02"," R-1 ",null])",
                                                    uuid_string(invoice_)));
  ASSERT_TRUE(paid.starts_with("ok ")) << paid;
  // Drops the leading "ok " to parse the rest. The id and the recording time are made during the
  // call, so they are taken from the answer and put back into the expected text; the other values
  // and the key order are pinned.
  const Json payment = parsed(paid.substr(3));
  EXPECT_EQ(paid, fmt::format(R"(ok {{"id":"{}","organization_id":"{}","document_id":"{}","amount":30000,)"
                              R"("method":"bank_transfer","received_on":"2026-01-02","reference":"R-1","note":null,)"
                              R"("reverses_payment_id":null,"recorded_at":{},"recorded_by":"{}","device_id":"{}"}})",
                              payment["id"].get<std::string>(), uuid_string(context_.organization_id),
                              uuid_string(invoice_), payment["recorded_at"].dump(), uuid_string(context_.actor_id),
                              uuid_string(context_.device_id)));
  // 30000 equals the invoice's gross, so this one payment settles it and the job moves on.
  EXPECT_EQ(job_status(), "bezahlt");

  const std::string id = payment["id"].get<std::string>();
  // The payment id must arrive quoted, while the reason is plain text that is quoted here. Each
  // call takes its own operation id, so a repeated reversal is judged as a new request and not as
  // a replay.
  const auto reverse = [&](std::string_view payment_id, std::string_view reason) {
    return call_text("reverse_payment", fmt::format(R"({{"opId":{},"paymentId":{},"reversedOn":"2026-01-03","reason":{}}})",
                                                    op(), payment_id, json_string_text(reason)));
  };
  EXPECT_EQ(reverse(R"("p-1")", "x"), error_of("validation", "invalid_id", "invalid id p-1"));
  EXPECT_EQ(reverse(json_string_text(id), "  "),
            error_of("validation", "validation_failed", "validation failed: reason: required",
                     R"([{"code":"required","field":"reason"}])"));
  const std::string reversal = reverse(json_string_text(id), " Fehlbuchung ");
  ASSERT_TRUE(reversal.starts_with("ok ")) << reversal;
  const Json negated = parsed(reversal.substr(3));
  // A reversal is a row of its own: the amount negated, the reference carried over, the trimmed
  // reason as its note, and a link to the payment it undoes.
  EXPECT_EQ(negated["amount"], -30000);
  EXPECT_EQ(negated["reference"], "R-1");
  EXPECT_EQ(negated["note"], "Fehlbuchung");
  EXPECT_EQ(negated["reverses_payment_id"], id);
  // 30000 - 30000 leaves nothing paid, so the job falls back to its earlier status.
  EXPECT_EQ(job_status(), "abgerechnet");
  EXPECT_EQ(reverse(json_string_text(id), "nochmal"),
            error_of("rule", "payment_already_reversed", "business rule violated: payment_already_reversed"));
  const std::string unknown = uuid_string(new_id());
  EXPECT_EQ(reverse(json_string_text(unknown), "x"),
            error_of("not_found", "payment", fmt::format("payment {} not found", unknown)));
  // The payment and its reversal; the refused calls left no row.
  EXPECT_EQ(count("payment"), 2);
}

TEST_F(PaymentCommands, APaymentPastTheRangeOfTheReceivedSumIsRefusedAndTheBalancesStillRead) {
  const std::string id = uuid_string(invoice_);
  const std::string out_of_range = error_of("rule", "amount_out_of_range", "business rule violated: amount_out_of_range");
  // Also reads the list and the dashboard, so a sum that broke either of them would fail here and
  // not just in the single document.
  const auto paid = [&] {
    EXPECT_TRUE(ok("list_documents", Json{{"from", "2026-01-01"}, {"to", "2026-12-31"}}).is_array());
    EXPECT_TRUE(ok_text("dashboard").is_object());
    return ok("get_document", Json{{"id", id}})["balance"]["paid"];
  };

  // The received sum at the range's end is accepted; one cent more is not, and nothing is kept of it.
  const std::string first = record(op(), input("9223372036854775806"));
  ASSERT_TRUE(first.starts_with("ok ")) << first;
  // 9223372036854775806 + 1 is exactly the largest signed 64-bit value.
  ASSERT_TRUE(record(op(), input("1")).starts_with("ok "));
  EXPECT_EQ(record(op(), input("1")), out_of_range);
  EXPECT_EQ(count("payment"), 2);
  EXPECT_EQ(paid(), 9223372036854775807);

  // A reversed payment still counts: the running sum of a balance passes through it.
  const std::string reversed = call_text(
      "reverse_payment", fmt::format(R"({{"opId":{},"paymentId":{},"reversedOn":"2026-01-03","reason":"Tippfehler"}})",
                                     op(), json_string_text(parsed(first.substr(3))["id"].get<std::string>())));
  ASSERT_TRUE(reversed.starts_with("ok ")) << reversed;
  // The rows now net to 1, so one more would net to just 2. The positive amounts alone already
  // stand at the limit, though, and a running sum that met them before the reversal would
  // overflow.
  EXPECT_EQ(record(op(), input("1")), out_of_range);
  EXPECT_EQ(count("payment"), 3);
  EXPECT_EQ(paid(), 1);
}

TEST_F(PaymentCommands, ReminderSettingsAreAnsweredAndSavedUnderTheirVersions) {
  const Json view = ok_text("get_reminder_settings");
  // Going through text turns the OrderedJson into the Json type of the view, so the two can be
  // compared.
  const Json defaults = parsed(to_compact_text(OrderedJson(core::payments::default_reminder_settings())));
  EXPECT_EQ(view["settings"], defaults);
  EXPECT_EQ(view["defaults"], defaults);
  EXPECT_TRUE(view["version"].is_null());
  EXPECT_EQ(view["placeholders"].size(), 13u);

  const auto save = [&](std::string_view op_id, std::string_view expected, std::string_view settings) {
    return call_text("update_reminder_settings",
                     fmt::format(R"({{"opId":{},"expectedVersion":{},"settings":{}}})", op_id, expected, settings));
  };
  // This is a plain literal, not a format string, so {{kunde}} really has two braces. It stays
  // that way on the next line, since fmt does not reread the arguments it inserts.
  const std::string level = R"({"text":" Hallo {{kunde}} ","fee":250,"deadline_days":14})";
  const std::string settings = fmt::format(R"({{"reminder":{0},"first":{0},"second":{0}}})", level);
  EXPECT_EQ(save(op(), "null", R"({"reminder":{"text":"x","fee":0}})"),
            bad_arg("settings", "update_reminder_settings", "missing field `deadline_days`"));
  EXPECT_EQ(save(op(), "null", settings), "ok 1");
  // Same body but a new operation id, so it is no replay. The null stands for version 0, and the
  // row is already at 1.
  EXPECT_EQ(save(op(), "null", settings),
            error_of("conflict", "setting",
                     "setting reminders.settings was modified concurrently (expected version 0, current version 1)"));
  const Json saved = ok_text("get_reminder_settings");
  EXPECT_EQ(saved["version"], 1);
  EXPECT_EQ(saved["settings"]["second"], parsed(R"({"text":"Hallo {{kunde}}","fee":250,"deadline_days":14})"));
}

TEST_F(PaymentCommands, APreviewAnswersTheLetterDataAndWritesNothing) {
  const std::string id = uuid_string(invoice_);
  const auto preview = [&](std::string_view request) {
    return call_text("preview_payment_reminder", fmt::format(R"({{"request":{}}})", request));
  };
  EXPECT_EQ(preview(fmt::format(R"({{"invoice_id":"{}","level":"erste","reminder_date":"2026-03-11","deadline":"2026-03-18","fee":0,"text":"x"}})", id)),
            bad_arg("request", "preview_payment_reminder",
                    "unknown variant `erste`, expected one of `reminder`, `first`, `second`"));
  // fmt halves doubled braces, so four of them send the two that mark a placeholder in the letter
  // text.
  const std::string request = fmt::format(
      R"(["{}","reminder","2026-03-11","2026-03-18",150,"  Offen: {{{{betrag}}}}, bis {{{{zahlungsziel}}}} "])", id);
  // An applied operation or an audit entry would raise this sum, so an unchanged one shows that
  // the preview recorded neither.
  const auto before = count("applied_operation") + count("audit_log");
  const std::string answer = preview(request);
  // Total is outstanding plus fee: 30000 + 150 = 30150. The betrag placeholder takes the
  // outstanding sum without the fee, hence 300,00 € and not 301,50 €.
  EXPECT_EQ(answer,
            R"(ok {"level":"reminder","reminder_date":"2026-03-11","deadline":"2026-03-18","invoice_number":"RE-2026-0001",)"
            R"("invoice_date":"2026-01-20","invoice_due_date":"2026-03-10","recipient_name":"Anna Blech",)"
            R"("invoice_gross":30000,"paid":0,"outstanding":30000,"previous_fees":0,"fee":150,"total":30150,)"
            R"("text":"Offen: 300,00 €, bis 18.03.2026"})");
  EXPECT_EQ(preview(request), answer);
  EXPECT_EQ(count("applied_operation") + count("audit_log"), before);
  // The invoice has no reminder yet, so the level first is out of order; the next level is still
  // reminder, as the query below also answers.
  EXPECT_EQ(preview(fmt::format(R"(["{}","first","2026-03-11","2026-03-18",0,"x"])", id)),
            error_of("rule", "reminder_level_order", "business rule violated: reminder_level_order"));

  EXPECT_EQ(call_text("invoice_reminders", fmt::format(R"({{"id":"{}"}})", id)),
            R"(ok {"reminders":[],"next_level":"reminder"})");
  // An id that belongs to no invoice gets the same empty answer, not a not_found error; text that
  // is no id is refused.
  EXPECT_EQ(call_text("invoice_reminders", fmt::format(R"({{"id":"{}"}})", uuid_string(new_id()))),
            R"(ok {"reminders":[],"next_level":"reminder"})");
  EXPECT_EQ(call_text("invoice_reminders", R"({"id":"i-1"})"), error_of("validation", "invalid_id", "invalid id i-1"));
}

}  // namespace
}  // namespace korvanta::desktop
