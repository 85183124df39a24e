// An invoice paid, reversed and dunned through the built harness binary, its clock set with
// --now: the invoice issued in February, the payment and its reversal, the preview and the issue
// of the payment reminder in March, and the retry of the issue by a later process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;
using testing::line_value;
using testing::request;
using testing::run_harness;
using testing::TempFolder;

// Invoices are issued under this clock and reminded under kMarch, after the 14 days of payment
// terms in config() have run out.
const std::vector<std::string> kFebruary = {"--now", "2026-02-02T09:00:00Z"};
const std::vector<std::string> kMarch = {"--now", "2026-03-20T10:00:00Z"};
// Shared by the first issue of the reminder and its retry. The letter in its ending keeps it apart
// from op(), which appends decimal digits only.
const std::string kIssueOp = "0190f7a1-0000-7000-8000-0000000002a1";

// One run over the requests at the given time, each answer parsed.
std::vector<Json> run_at(const fs::path& folder, const std::vector<std::string>& now, const std::vector<Json>& requests) {
  // All requests are written out before the run starts, so a request that needs an id from an
  // earlier answer has to go into a later run_at call.
  std::vector<std::string> lines;
  for (const auto& r : requests) lines.push_back(to_compact_text(r));
  std::vector<Json> answers;
  for (const auto& line : run_harness(folder, lines, now)) answers.push_back(line_value(line));
  return answers;
}

// The fixed part leaves two digits of the last group open, so n must stay within 0 to 89; op(3)
// ends in 0213. Within one workspace each n stands for one operation.
std::string op(int n) { return "0190f7a1-0000-7000-8000-0000000002" + std::to_string(10 + n); }

// The invoice series is given as an object and the cancellation series as an array of the same
// four values in order. Prefix, yearly reset and width make the first invoice of 2026
// RE-2026-00001, which the second test looks for in print.
Json config() {
  return parse_json(
             R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE",)"
             R"("tax_number":"143/123/12345","bank":{"account_holder":"Dellen GmbH","iban":"DE89370400440532013000"}},)"
             R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19","treatment":"taxable"}],)"
             R"("tax_rounding":"per_line","invoice_series":{"series":"invoice","prefix":"RE-","width":5,"yearly_reset":true},)"
             R"("cancellation_series":["cancellation","ST-",5,true],"payment_terms_days":14,"invoice_text":"Vielen Dank"})")
      .value();
}

// The dash makes pdftotext write to standard output instead of a file beside the PDF, so reading a
// stored letter adds nothing to the attachments folder.
std::string pdf_text(const fs::path& pdf) { return testing::command_output("pdftotext " + pdf.string() + " -"); }

// The workspace with the invoicing configuration and one customer, Maier, with her first name;
// the answers, the customer's third.
std::vector<Json> workspace_with_customer(const fs::path& folder, const Json& invoicing, const std::string& first_name) {
  // This uses up op(1) and op(2); the tests go on from op(3).
  return run_at(folder, kFebruary,
                {request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
                 request("update_invoicing_config", {{"opId", op(1)}, {"config", invoicing}}),
                 request("create_customer", {{"opId", op(2)},
                                             {"data", {{"kind", "individual"}, {"first_name", first_name},
                                                       {"last_name", "Maier"}, {"street", "Weg 2"},
                                                       {"postal_code", "10115"}, {"city", "Berlin"},
                                                       {"country_code", "DE"}}}})});
}

TEST(ReminderRoundTrip, AnInvoicePaidReversedAndDunnedKeepsItsLetterAcrossRuns) {
  TempFolder folder;
  auto setup = workspace_with_customer(folder.path(), config(), "Anna");
  ASSERT_TRUE(setup[2]["ok"]["id"].is_string()) << setup[2];
  // One position of 25000 cents net at 19 %: 4750 cents of tax, 29750 gross.
  const Json lines = parse_json(R"([["Dach","1",null,25000,"0","S19"]])").value();
  auto draft = run_at(folder.path(), kFebruary,
                      {request("create_draft", {{"opId", op(3)}, {"data", {{"customer_id", setup[2]["ok"]["id"]}, {"service_date", "2026-01-30"}, {"lines", lines}}}})});
  ASSERT_TRUE(draft[0]["ok"]["id"].is_string()) << draft[0];
  // The issue passes on the version the draft was answered with, along with its id.
  auto issued = run_at(folder.path(), kFebruary,
                       {request("issue_invoice", {{"opId", op(4)},
                                                  {"draftId", draft[0]["ok"]["id"]},
                                                  {"version", draft[0]["ok"]["version"]},
                                                  {"issueDate", "2026-02-02"}})});
  const Json invoice_id = issued[0]["ok"]["id"];
  ASSERT_TRUE(invoice_id.is_string()) << issued[0];

  // The payment is dated one day after the clock's 20 March and is still expected to be recorded.
  auto paid = run_at(folder.path(), kMarch,
                     {request("record_payment", {{"opId", op(5)},
                                                 {"input", {{"document_id", invoice_id},
                                                            {"amount", 10000},
                                                            {"method", "bank_transfer"},
                                                            {"received_on", "2026-03-21"}}}})});
  ASSERT_TRUE(paid[0]["ok"]["id"].is_string()) << paid[0];

  const Json reminder = {{"invoice_id", invoice_id}, {"level", "reminder"}, {"reminder_date", "2026-03-20"},
                         {"deadline", "2026-04-03"}, {"fee", 500},
                         {"text", "Bitte überweisen Sie {{gesamtbetrag}} bis {{zahlungsziel}} an {{iban}}."}};
  // run_harness is called directly to keep the raw answer lines, which are compared as text below.
  // The reversal has to come before the preview, which expects nothing paid, and the issue before
  // the listing.
  const std::vector<std::string> dunned = run_harness(
      folder.path(),
      {to_compact_text(request("reverse_payment", {{"opId", op(6)},
                                                   {"paymentId", paid[0]["ok"]["id"]},
                                                   {"reversedOn", "2026-03-20"},
                                                   {"reason", " Rücklastschrift "}})),
       to_compact_text(request("preview_payment_reminder", {{"request", reminder}})),
       to_compact_text(request("issue_payment_reminder", {{"opId", kIssueOp}, {"request", reminder}})),
       to_compact_text(request("invoice_reminders", {{"id", invoice_id}}))},
      kMarch);
  ASSERT_EQ(dunned.size(), 4U);
  EXPECT_EQ(line_value(dunned[0])["ok"]["amount"], -10000) << dunned[0];
  // Tomorrow's payment taken back: the whole gross of 297.50 is open again, the fee on top.
  const std::string preview = dunned[1].substr(6, dunned[1].size() - 7);
  // The preview is the answer without the six characters that open it, up to the colon after "ok",
  // and without the closing brace, hence size minus 7. Total and text agree: 29750 + 500 = 30250,
  // printed as 302,50 €.
  EXPECT_TRUE(preview.ends_with(R"("paid":0,"outstanding":29750,"previous_fees":0,"fee":500,"total":30250,)"
                                R"("text":"Bitte überweisen Sie 302,50 € bis 03.04.2026 an DE89370400440532013000."})"))
      << dunned[1];
  const Json letter = line_value(dunned[2])["ok"];
  ASSERT_TRUE(letter["id"].is_string()) << dunned[2];
  // The issued letter holds the preview character for character as its data, so what was previewed
  // is what was sent.
  EXPECT_NE(dunned[2].find(R"("data":)" + preview + R"(,"version":1,)"), std::string::npos) << dunned[2];
  EXPECT_TRUE(letter["job_id"].is_null());
  // Cut off within the minutes, so any time from 10:00 to 10:09 passes and the seconds do not
  // matter.
  EXPECT_TRUE(letter["created_at"].get<std::string>().starts_with("2026-03-20T10:0")) << letter["created_at"];
  // The list repeats the issued letter exactly, and after a "reminder" the next level offered is
  // "first".
  EXPECT_EQ(dunned[3], R"({"ok":{"reminders":[)" + dunned[2].substr(6, dunned[2].size() - 7) + R"(],"next_level":"first"}})");

  // A later process answers the retry with the stored letter and adds no file.
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder.path() / "data" / "attachments")) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // The one file is the letter, read as such below; issuing the invoice has stored none.
  ASSERT_EQ(files.size(), 1U);
  const std::vector<std::string> retried = run_harness(
      folder.path(), {to_compact_text(request("issue_payment_reminder", {{"opId", kIssueOp}, {"request", reminder}}))},
      kMarch);
  // Comparing the whole line covers the id and created_at as well, so a second letter under a new
  // id would fail here.
  EXPECT_EQ(retried, std::vector<std::string>{dunned[2]});
  std::size_t after = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder.path() / "data" / "attachments")) {
    after += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(after, 1U);

  // pdftotext keeps the line breaks of the page, so each text sought must stand on one printed
  // line. The fee of 500 brings in the Mahngebühren.
  const std::string printed = pdf_text(files[0]);
  for (const char* text : {"Zahlungserinnerung", "Bitte überweisen Sie 302,50 € bis 03.04.2026", "Mahngebühren"}) {
    EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
  }
}

// A customer named with a noncharacter, which cairo refuses: the invoice issues (the name is frozen
// in its snapshot as given), its PDF and its reminder letter print, the name with U+FFFD in the
// character's place, and so does the issuer's phone number.
TEST(ReminderRoundTrip, ANameWithANoncharacterPrintsOnTheInvoiceAndItsReminder) {
  TempFolder folder;
  Json issuer_config = config();
  // U+FDD0 here and U+FFFE in the name, written as its three UTF-8 bytes, come from the two
  // different groups of noncharacters.
  issuer_config["issuer"]["phone"] = "030 \uFDD0 1234";
  auto setup = workspace_with_customer(folder.path(), issuer_config, "An\xEF\xBF\xBEna");
  ASSERT_TRUE(setup[2]["ok"]["id"].is_string()) << setup[2];
  const Json lines = parse_json(R"([["Dach","1",null,25000,"0","S19"]])").value();
  auto issued = run_at(folder.path(), kFebruary,
                       {request("create_draft", {{"opId", op(3)}, {"data", {{"customer_id", setup[2]["ok"]["id"]}, {"service_date", "2026-01-30"}, {"lines", lines}}}})});
  ASSERT_TRUE(issued[0]["ok"]["id"].is_string()) << issued[0];
  // The arguments are read from the draft's answer before the issue's answer replaces it in the
  // same variable.
  issued = run_at(folder.path(), kFebruary,
                  {request("issue_invoice", {{"opId", op(4)}, {"draftId", issued[0]["ok"]["id"]},
                                             {"version", issued[0]["ok"]["version"]}, {"issueDate", "2026-02-02"}})});
  const Json invoice_id = issued[0]["ok"]["id"];
  ASSERT_TRUE(invoice_id.is_string()) << issued[0];

  const Json reminder = {{"invoice_id", invoice_id}, {"level", "reminder"}, {"reminder_date", "2026-03-20"},
                         {"deadline", "2026-04-03"}, {"fee", 0}, {"text", "Bitte überweisen Sie {{gesamtbetrag}}."}};
  // Asking for the invoice's PDF puts a second file beside the letter, so the two have to be told
  // apart below.
  const auto printed = run_at(folder.path(), kMarch,
                              {request("issued_document_pdf", {{"id", invoice_id}}),
                               request("issue_payment_reminder", {{"opId", kIssueOp}, {"request", reminder}})});
  ASSERT_TRUE(printed[0]["ok"].is_object()) << printed[0];
  const std::string invoice_sha = printed[0]["ok"].value("sha256", "");
  // A SHA-256 in hex has 64 digits. A missing one would come back as the empty default and must
  // stop the test before a path is built from it.
  ASSERT_EQ(invoice_sha.size(), 64U) << printed[0];
  ASSERT_TRUE(printed[1]["ok"]["id"].is_string()) << printed[1];
  fs::path letter;
  // Files are named by their digest, so the one that is not the invoice's is the letter.
  for (const auto& entry : fs::recursive_directory_iterator(folder.path() / "data" / "attachments")) {
    if (entry.is_regular_file() && entry.path().filename() != invoice_sha) letter = entry.path();
  }
  ASSERT_FALSE(letter.empty()) << "no reminder letter was stored";

  // Attachments lie in a subfolder named by the first two digits of their digest.
  const fs::path invoice = folder.path() / "data" / "attachments" / invoice_sha.substr(0, 2) / invoice_sha;
  // Both PDFs must show the customer's name and the issuer's phone number, each with the
  // replacement character; only the title differs.
  for (const auto& [pdf, title] : {std::pair{invoice, "Rechnung RE-2026-00001"}, std::pair{letter, "Zahlungserinnerung"}}) {
    const std::string text = pdf_text(pdf);
    for (const std::string& shown : {std::string(title), std::string("An\uFFFDna Maier"), std::string("Tel. 030 \uFFFD 1234")}) {
      EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    }
  }
}

}  // namespace
}  // namespace korvanta::desktop::harness
