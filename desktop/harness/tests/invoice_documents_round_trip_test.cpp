// Drafts written by hand and from a saved calculation, issued, dunned, listed, shown, cancelled, copied and
// paid through the built harness binary, run after run on one data folder with the clock set by
// --now, as the invoice views drive it; the job's status follows its invoices.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.hpp"
#include "base/money.hpp"
#include "desktop/harness/tests/harness_run.hpp"

namespace korvanta::desktop::harness {
namespace {

using testing::request;
using testing::TempFolder;

// The clock of a run unless another is given. It fixes the year in the document numbers and keeps
// the dates in the answers the same on whatever day the tests run.
const std::vector<std::string> kMarch5 = {"--now", "2026-03-05T10:00:00Z"};

// Runs the harness once: each request becomes one line of compact JSON, and the answers come back
// parsed in the order of the requests. A refused request is an answer with an `error` key instead
// of `ok`, not an exception, so callers check the count first and then index by position.
std::vector<Json> run(const TempFolder& folder, const std::vector<Json>& requests,
                      const std::vector<std::string>& clock = kMarch5) {
  std::vector<std::string> lines;
  for (const auto& r : requests) lines.push_back(to_compact_text(r));
  std::vector<Json> answers;
  for (const auto& line : testing::run_harness(folder.path(), lines, clock)) answers.push_back(testing::line_value(line));
  return answers;
}

// Later runs start later the same morning, so that the audit trail orders their entries.
std::vector<std::string> at_minute(int minute) { return {"--now", fmt::format("2026-03-05T10:{:02}:00Z", minute)}; }

// The values that the expectations below rest on: S19 is the only tax code, at 19 percent;
// invoices and cancellations count in separate series, RE- and ST-, with four digits; payment is
// due 14 days after issue.
Json config() {
  return parse_json(
             R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE",)"
             R"("tax_number":"143/123/12345"},)"
             R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19","treatment":"taxable"}],)"
             R"("tax_rounding":"per_line","invoice_series":{"series":"invoice","prefix":"RE-","width":4,"yearly_reset":true},)"
             R"("cancellation_series":{"series":"cancellation","prefix":"ST-","width":4,"yearly_reset":true},)"
             R"("payment_terms_days":14})")
      .value();
}

// The workspace, the configuration and one customer; answers the customer's id.
std::string set_up(const TempFolder& folder) {
  // The ids are fixed and differ from those the tests use, because a repeated opId is answered
  // with the stored result instead of being carried out again.
  const auto setup = run(folder, {
      request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
      request("update_invoicing_config", {{"opId", "0190f7a1-0000-7000-8000-0000000002a1"}, {"config", config()}}),
      request("create_customer",
              {{"opId", "0190f7a1-0000-7000-8000-0000000002a2"},
               {"data", {{"kind", "individual"}, {"first_name", "Anna"}, {"last_name", "Maier"}, {"street", "Hauptstraße 1"},
                         {"postal_code", "80331"}, {"city", "München"}, {"country_code", "DE"}}}}),
  });
  // EXPECT rather than ASSERT, since the ASSERT macros return without a value and this function
  // returns a string. The at() calls below throw if an answer is missing.
  EXPECT_EQ(setup.size(), 3U);
  EXPECT_EQ(setup.at(1)["ok"], 1);
  return setup.at(2)["ok"]["id"];
}

TEST(InvoiceDocumentsRoundTrip, ADraftBecomesAnInvoiceACancellationAndANewDraft) {
  TempFolder folder;
  const std::string customer = set_up(folder);

  // A line is an array read by position: text, quantity, unit and price in cents come first, and
  // the tax code stands last.
  const auto drafted = run(folder, {
      request("create_draft",
              {{"opId", "0190f7a1-0000-7000-8000-0000000002a3"},
               {"data", {{"customer_id", customer}, {"service_date", "2026-03-02"},
                         {"lines", {{"Dach ausbeulen", "1.50", "Std.", 10000, "0", "S19"}}}}}}),
      request("list_drafts", Json::object()),
  });
  ASSERT_EQ(drafted.size(), 2U);
  // The id is carried from one run to the next, so every later use of it also shows that the draft
  // was stored on disk.
  const std::string draft = drafted[0]["ok"]["id"];
  // The quantity went in as 1.50 and comes back without the trailing zero.
  EXPECT_EQ(drafted[0]["ok"]["lines"][0]["quantity"], "1.5");
  EXPECT_EQ(drafted[1]["ok"][0]["customer_name"], "Anna Maier");

  // The answer of a repeated issue is the stored text, byte for byte, in a later run too.
  const Json issue = request("issue_invoice", {{"opId", "0190f7a1-0000-7000-8000-0000000002a4"},
                                               {"draftId", draft}, {"version", 1}, {"issueDate", "2026-03-05"}});
  // Calls run_harness directly because the raw text of the first answer is needed for the
  // comparison below; run() would have parsed it and lost the exact bytes.
  const auto issued = testing::run_harness(folder.path(), {to_compact_text(issue),
                                                           to_compact_text(request("get_draft", {{"id", draft}})),
                                                           to_compact_text(request("list_drafts", Json::object()))},
                                           kMarch5);
  ASSERT_EQ(issued.size(), 3U);
  const Json invoice = testing::line_value(issued[0])["ok"];
  const std::string invoice_id = invoice["id"];
  EXPECT_EQ(invoice["document_number"], "RE-2026-0001");
  // 5 March plus the 14 days of the configuration.
  EXPECT_EQ(invoice["snapshot"]["due_date"], "2026-03-19");
  // In cents: 1.5 times 10000 is 15000 net, 19 percent of that is 2850, and together they make
  // 17850.
  EXPECT_EQ(invoice["snapshot"]["totals"], parse_json(R"({"net":15000,"tax":2850,"gross":17850})").value());
  // An issued draft can still be read and points to its invoice, but it has left the list of
  // drafts, which is empty in the next check.
  EXPECT_EQ(testing::line_value(issued[1])["ok"]["issued_document_id"], invoice_id);
  EXPECT_EQ(issued[2], R"({"ok":[]})");
  // The same opId in a new process. A second invoice would show here as another id and number.
  const auto replayed = testing::run_harness(folder.path(), {to_compact_text(issue)}, kMarch5);
  ASSERT_EQ(replayed.size(), 1U);
  EXPECT_EQ(replayed[0], issued[0]);

  // The reminder is dated the day after the due date of 19 March, while the clock of the run still
  // stands at 5 March. The double braces in the text are sent as they are, as no format call
  // touches this string.
  const Json reminder = {{"invoice_id", invoice_id}, {"level", "reminder"}, {"reminder_date", "2026-03-20"},
                         {"deadline", "2026-04-03"}, {"fee", 0}, {"text", "Bitte zahlen Sie {{gesamtbetrag}}."}};
  // The order matters: the list and the first get_document see the invoice before it is cancelled,
  // the second get_document sees it afterwards. The last id belongs to no document.
  const auto after = run(folder, {
      request("issue_payment_reminder", {{"opId", "0190f7a1-0000-7000-8000-0000000002a7"}, {"request", reminder}}),
      request("list_documents", {{"from", "2026-03-01"}, {"to", "2026-03-31"}}),
      request("get_document", {{"id", invoice_id}}),
      request("cancel_invoice", {{"opId", "0190f7a1-0000-7000-8000-0000000002a5"}, {"id", invoice_id},
                                 {"issueDate", "2026-03-05"}, {"reason", " Doppelt "}}),
      request("copy_document_to_draft", {{"opId", "0190f7a1-0000-7000-8000-0000000002a6"}, {"id", invoice_id}}),
      request("get_document", {{"id", invoice_id}}),
      request("get_document", {{"id", "0190f7a1-0000-7000-8000-0000000002ff"}}),
  });
  ASSERT_EQ(after.size(), 7U);
  ASSERT_TRUE(after[0]["ok"].is_object()) << after[0];
  // Nothing is paid yet, so the whole gross is outstanding, and the reminder with its fee of 0
  // leaves the amounts alone.
  EXPECT_EQ(after[1]["ok"][0]["balance"], parse_json(R"({"gross":17850,"paid":0,"outstanding":17850,"state":"open"})").value());
  EXPECT_EQ(after[1]["ok"][0]["reminder_level"], "reminder");
  // The document read back equals the answer given when it was issued, although a reminder has
  // been written for it since.
  EXPECT_EQ(after[2]["ok"]["document"], invoice);
  EXPECT_EQ(after[2]["ok"]["integrity_ok"], true);
  // The reason was sent with a blank on either side and is stored trimmed.
  EXPECT_EQ(after[3]["ok"]["snapshot"]["cancellation_reason"], "Doppelt");
  // The cancellation repeats the invoice's gross with the sign turned.
  EXPECT_EQ(after[3]["ok"]["snapshot"]["totals"]["gross"], -17850);
  EXPECT_EQ(after[4]["ok"]["status"], "open");
  // The copy is made after the cancellation, yet it starts as an open draft with the very lines of
  // the first one.
  EXPECT_EQ(after[4]["ok"]["lines"], drafted[0]["ok"]["lines"]);
  // The cancelled invoice names the document that cancelled it, and its state changes from open to
  // cancelled.
  EXPECT_EQ(after[5]["ok"]["cancelled_by"], after[3]["ok"]["id"]);
  EXPECT_EQ(after[5]["ok"]["balance"]["state"], "cancelled");
  EXPECT_EQ(after[6]["error"]["message"], "issued_document not found");
}

// A name may hold U+0000 anywhere: the customer record takes it, a search for it finds that
// customer alone, and the draft issues with the whole name in the snapshot, the document list and
// the dashboard.
TEST(InvoiceDocumentsRoundTrip, ANameHoldingU0000IsSearchedAndIssuedWhole) {
  TempFolder folder;
  // The returned id is not needed, but the customer Anna Maier is: she is the one the search below
  // has to leave out.
  set_up(folder);
  // The length is given because the constructor without it would stop at the zero and keep only
  // Ast. Three letters, the zero and five letters make 9.
  const std::string last_name("Ast\0Zweig", 9);
  const auto created = run(folder, {
      request("create_customer",
              {{"opId", "0190f7a1-0000-7000-8000-0000000004a1"},
               {"data", {{"kind", "individual"}, {"first_name", "Eva"}, {"last_name", last_name}, {"street", "Hof 2"},
                         {"postal_code", "80331"}, {"city", "München"}, {"country_code", "DE"}}}}),
      request("list_customers", {{"search", std::string(1, '\0')}, {"includeArchived", false}}),
  });
  ASSERT_EQ(created.size(), 2U);
  const std::string customer = created[0]["ok"]["id"];
  EXPECT_EQ(created[0]["ok"]["last_name"], last_name);
  // Two customers exist, so a search text cut at the zero would be empty and could match both.
  // Exactly one hit shows that the character itself was looked for.
  ASSERT_EQ(created[1]["ok"].size(), 1U) << created[1];
  EXPECT_EQ(created[1]["ok"][0]["id"], customer);

  const auto drafted = run(folder, {request("create_draft", {{"opId", "0190f7a1-0000-7000-8000-0000000004a2"},
                                                             {"data", {{"customer_id", customer},
                                                                       {"service_date", "2026-03-02"},
                                                                       {"lines", {{"Tür", "1", nullptr, 10000, "0", "S19"}}}}}})});
  ASSERT_EQ(drafted.size(), 1U);
  const std::string draft = drafted[0]["ok"]["id"];

  // Joining strings goes by their length, so the zero inside the last name survives in the
  // expected full name.
  const std::string name = "Eva " + last_name;
  // The document list and the dashboard follow the issue in the same run, so all three answers
  // speak of the one invoice.
  const auto issued = run(folder, {
      request("issue_invoice", {{"opId", "0190f7a1-0000-7000-8000-0000000004a3"}, {"draftId", draft}, {"version", 1},
                                {"issueDate", "2026-03-05"}}),
      request("list_documents", {{"from", "2026-03-01"}, {"to", "2026-03-31"}}),
      request("dashboard", Json::object()),
  });
  ASSERT_EQ(issued.size(), 3U);
  ASSERT_TRUE(issued[0]["ok"].is_object()) << issued[0];
  const std::string invoice = issued[0]["ok"]["id"];
  EXPECT_EQ(issued[0]["ok"]["snapshot"]["recipient"]["name"], name);
  ASSERT_EQ(issued[1]["ok"].size(), 1U) << issued[1];
  EXPECT_EQ(issued[1]["ok"][0]["customer_name"], name);
  ASSERT_EQ(issued[2]["ok"]["open_invoices"].size(), 1U) << issued[2];
  EXPECT_EQ(issued[2]["ok"]["open_invoices"][0]["customer_name"], name);

  // A run of its own, so the name comes from what was stored, and the integrity check has to hold
  // for a text with a zero in it.
  const auto shown = run(folder, {request("get_document", {{"id", invoice}})});
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_EQ(shown[0]["ok"]["document"]["snapshot"]["recipient"]["name"], name);
  EXPECT_EQ(shown[0]["ok"]["integrity_ok"], true);
}

TEST(InvoiceDocumentsRoundTrip, TheCalculationIsBilledAndTheJobFollowsItsInvoices) {
  TempFolder folder;
  const std::string customer = set_up(folder);
  // The repair end of 4 March comes back later as the service date of the draft. set_up ran at
  // minute 0, so this run takes minute 1 and each later one the next minute.
  const auto created = run(folder, {request("create_job", {{"opId", "0190f7a1-0000-7000-8000-0000000003a1"},
                                                           {"data", {{"customer_id", customer}, {"repair_end", "2026-03-04"}}}})},
                     at_minute(1));
  const std::string job = created.at(0)["ok"]["id"];
  // One panel at a fixed price of 20000 cents, with all surcharges at zero and no further items,
  // so the net sum of the invoice can be known beforehand.
  const Json calculation = parse_json(
      R"({"labour_unit":"hours","hourly_rate":9000,"aluminium_surcharge_percent":"0","adhesive_surcharge_percent":"0",)"
      R"("consumables_percent":"0","apply_consumables":false,"panels":[{"panel":"dach","aluminium":false,)"
      R"("adhesive":false,"dent_count":3,"pricing":{"kind":"price","amount":20000},"note":null}],"items":[]})").value();

  // The calculation is saved while the job is open; closing the job keeps it billable.
  const auto drafted = run(folder, {
      request("create_draft_from_calculation", {{"opId", "0190f7a1-0000-7000-8000-0000000003a2"}, {"jobId", job}, {"taxCode", "S19"}}),
      request("save_calculation", {{"opId", "0190f7a1-0000-7000-8000-0000000003a3"}, {"jobId", job}, {"data", calculation}}),
      request("change_job_status", {{"opId", "0190f7a1-0000-7000-8000-0000000003a4"}, {"id", job}, {"version", 1}, {"to", "abgeschlossen"}}),
      request("create_draft_from_calculation", {{"opId", "0190f7a1-0000-7000-8000-0000000003a5"}, {"jobId", job}, {"taxCode", "S7"}}),
      request("create_draft_from_calculation", {{"opId", "0190f7a1-0000-7000-8000-0000000003a6"}, {"jobId", job}, {"taxCode", "S19"}}),
  }, at_minute(2));
  ASSERT_EQ(drafted.size(), 5U);
  // The first request came before save_calculation, so there was nothing to bill yet.
  EXPECT_EQ(drafted[0]["error"]["code"], "calculation_missing");
  // The change was sent with version 1 after the calculation had been saved, so saving a
  // calculation does not raise the version of the job.
  EXPECT_EQ(drafted[2]["ok"]["status"], "abgeschlossen");
  // S7 is not among the configured tax codes. The error names the field as tax_code, although the
  // argument was sent as taxCode.
  EXPECT_EQ(drafted[3]["error"]["fields"], parse_json(R"([{"field":"tax_code","code":"unknown"}])").value());
  const Json draft = drafted[4]["ok"];
  EXPECT_EQ(draft["job_id"], job);
  EXPECT_EQ(draft["service_date"], "2026-03-04");  // the job's repair end
  // Without this the loop below would pass on a draft that has no lines at all.
  ASSERT_FALSE(draft["lines"].empty());
  for (const Json& line : draft["lines"]) EXPECT_EQ(line["tax_code"], "S19");

  const auto issued = run(folder, {
      request("issue_invoice", {{"opId", "0190f7a1-0000-7000-8000-0000000003a7"}, {"draftId", draft["id"]}, {"version", 1},
                                {"issueDate", "2026-03-05"}}),
      request("get_job", {{"id", job}}),
  }, at_minute(3));
  ASSERT_EQ(issued.size(), 2U);
  const Json invoice = issued[0]["ok"];
  EXPECT_EQ(invoice["snapshot"]["job_number"], "A-00001");
  // The fixed price of the one panel, with nothing added.
  EXPECT_EQ(invoice["snapshot"]["totals"]["net"], 20000);
  // No request in this run changes the status: issuing the invoice moved the job on from
  // abgeschlossen.
  EXPECT_EQ(issued[1]["ok"]["status"], "abgerechnet");

  // The job is read between the cancellation and the copy, so its status shows the effect of the
  // cancellation alone.
  const auto cancelled = run(folder, {
      request("cancel_invoice", {{"opId", "0190f7a1-0000-7000-8000-0000000003a8"}, {"id", invoice["id"]},
                                 {"issueDate", "2026-03-05"}, {"reason", "Falscher Empfänger"}}),
      request("get_job", {{"id", job}}),
      request("copy_document_to_draft", {{"opId", "0190f7a1-0000-7000-8000-0000000003a9"}, {"id", invoice["id"]}}),
  }, at_minute(4));
  ASSERT_EQ(cancelled.size(), 3U);
  // With its only invoice cancelled, the job falls back to the status it had before billing.
  EXPECT_EQ(cancelled[1]["ok"]["status"], "abgeschlossen");
  const Json copy = cancelled[2]["ok"];
  // The copy stays tied to the job, which is why issuing it below can move the job a second time.
  EXPECT_EQ(copy["job_id"], job);

  const auto reissued = run(folder, {
      request("issue_invoice", {{"opId", "0190f7a1-0000-7000-8000-0000000003aa"}, {"draftId", copy["id"]}, {"version", 1},
                                {"issueDate", "2026-03-05"}}),
  }, at_minute(5));
  const Json second = reissued.at(0)["ok"];
  // The cancellation took its number from its own series, and the number of the cancelled invoice
  // is not given out again, so this one is 0002.
  EXPECT_EQ(second["document_number"], "RE-2026-0002");
  // Taken from the answer so that the payment below covers the invoice exactly: 20000 net plus
  // 3800 tax is 23800.
  const Money gross = second["snapshot"]["totals"]["gross"];
  // The payment input is an array read by position: invoice, amount, method and date, then two
  // values left null. The reads follow the payment in the same run and so see its effect.
  const auto paid = run(folder, {
      request("record_payment", {{"opId", "0190f7a1-0000-7000-8000-0000000003ab"},
                                 {"input", {second["id"], gross, "bank_transfer", "2026-03-05", nullptr, nullptr}}}),
      request("list_documents", {{"from", "2026-03-05"}, {"to", "2026-03-05"}}),
      request("get_job", {{"id", job}}),
      request("audit_trail", {{"entityType", "job"}, {"entityId", job}}),
  }, at_minute(6));
  ASSERT_EQ(paid.size(), 4U);
  // Both ends of the period are the same day and count as part of it: the first invoice, its
  // cancellation and the second invoice all carry that date.
  ASSERT_EQ(paid[1]["ok"].size(), 3U);
  // One day: the higher number text first.
  EXPECT_EQ(paid[1]["ok"][0]["document_number"], "ST-2026-0001");
  EXPECT_EQ(paid[1]["ok"][1]["document_number"], "RE-2026-0002");
  EXPECT_EQ(paid[1]["ok"][1]["balance"]["state"], "paid");
  // The last entry is the first invoice, RE-2026-0001. Paying the second one leaves it cancelled.
  EXPECT_EQ(paid[1]["ok"][2]["balance"]["state"], "cancelled");
  // Paying the open invoice in full moves the job to its last status here, again without a request
  // to change it.
  EXPECT_EQ(paid[2]["ok"]["status"], "bezahlt");
  // Each move the invoices made, after the user's own close, in the order they happened.
  std::vector<Json> billing;
  // The trail also holds entries the user caused, such as closing the job. Those have no `reason`
  // in their details, so this test on the key keeps the moves made by billing.
  for (const Json& entry : paid[3]["ok"]) {
    if (entry["details"].contains("reason")) billing.push_back(entry["details"]);
  }
  // Four moves for four events: the first issue, its cancellation, the second issue and the
  // payment. The whole details are compared, so an extra key, a missing move or another order
  // fails.
  EXPECT_EQ(billing, (std::vector<Json>{
                         {{"from", "abgeschlossen"}, {"reason", "billing"}, {"to", "abgerechnet"}},
                         {{"from", "abgerechnet"}, {"reason", "billing"}, {"to", "abgeschlossen"}},
                         {{"from", "abgeschlossen"}, {"reason", "billing"}, {"to", "abgerechnet"}},
                         {{"from", "abgerechnet"}, {"reason", "billing"}, {"to", "bezahlt"}},
                     }));
}

}  // namespace
}  // namespace korvanta::desktop::harness
