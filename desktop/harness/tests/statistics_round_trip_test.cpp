// The dashboard, the statistics and their report through the built harness binary, on an invoice
// really issued and partly paid, with the clock set late on a January evening: in Berlin it is
// already February, in UTC still January, and the figures go by the UTC date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;
using testing::request;
using testing::TempFolder;

// Every run gets this same instant, so records made in one run and figures asked for in a later
// one share a single date.
const std::vector<std::string> kLateInJanuary = {"--now", "2025-01-31T23:30:00Z"};

// Adjacent literals join into one JSON text. The code S19 is the one the draft lines name, and its
// 19 percent turns their net 25000 into the gross 29750 expected below.
const char* const kConfig =
    R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE",)"
    R"("tax_number":"143/123/12345"},)"
    R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19","treatment":"taxable"}],)"
    R"("tax_rounding":"per_line","invoice_series":{"series":"invoice","prefix":"RE-","width":5,"yearly_reset":true},)"
    R"("cancellation_series":["cancellation","ST-",5,true],"payment_terms_days":14})";

// The local time zone for the harness's runs, put back afterwards.
class ZoneForRuns {
 public:
  explicit ZoneForRuns(const char* zone) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer hold it afterwards.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
  }
  // A copy would put the zone back in its own destructor, while the original still needs it set.
  ZoneForRuns(const ZoneForRuns&) = delete;
  ZoneForRuns& operator=(const ZoneForRuns&) = delete;
  ~ZoneForRuns() {
    // Unset and empty are kept apart: an empty TZ means UTC, while an unset one means the system's
    // default zone.
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
  }

 private:
  // Empty when TZ was not set before.
  std::optional<std::string> old_;
};

// The parsed answers for checking values, and the raw run for what the harness reported besides
// them, such as dialogs shown and files opened.
struct Run {
  std::vector<Json> answers;
  testing::HarnessRun raw;
};

// Runs the requests against the data that earlier calls left in the folder. Answers keep the order
// of the requests, so the test picks them by position. The checks in here don't stop the test,
// which is why it asserts the count again before indexing.
Run run(const TempFolder& folder, const std::vector<Json>& requests) {
  std::vector<std::string> lines;
  for (const auto& r : requests) lines.push_back(to_compact_text(r));
  Run result{{}, testing::run_harness_reporting(folder.path(), lines, kLateInJanuary)};
  EXPECT_EQ(result.raw.status, 0);
  for (const auto& line : result.raw.answers) result.answers.push_back(testing::line_value(line));
  EXPECT_EQ(result.answers.size(), requests.size());
  return result;
}

// The id of a created record; an answer without one fails the test.
std::string id_of(const Json& answer) {
  // The conditions are tested left to right, so "id" is looked up only in an "ok" that is there
  // and is an object.
  const Json* id =
      answer.contains("ok") && answer["ok"].is_object() && answer["ok"].contains("id") ? &answer["ok"]["id"] : nullptr;
  if (id == nullptr || !id->is_string()) {
    // A fatal ASSERT needs a function returning void, so this records the failure and the test
    // goes on with an empty id.
    ADD_FAILURE() << answer.dump();
    return "";
  }
  return id->get<std::string>();
}

// Adding 10 keeps the suffix at two digits, which completes the twelve of the last group: op(1)
// ends in 0000000511. This holds for n from 0 to 89.
std::string op(int n) { return "0190f7a1-0000-7000-8000-0000000005" + std::to_string(10 + n); }

TEST(StatisticsRoundTrip, DashboardStatisticsAndTheReportThroughTheDialogQueue) {
  // Declared first and so destroyed last: the zone stays set for all four runs. They are separate
  // because each needs ids that the one before returned.
  const ZoneForRuns berlin("Europe/Berlin");
  TempFolder folder;
  const Json lines = parse_json(R"([["Dach","1",null,25000,"0","S19"]])").value();
  auto first =
      run(folder, {
                      request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
                      request("update_invoicing_config", {{"opId", op(1)}, {"config", parse_json(kConfig).value()}}),
                      request("create_customer", {{"opId", op(2)},
                                                  {"data",
                                                   {{"kind", "individual"},
                                                    {"first_name", "Eva"},
                                                    {"last_name", "Berg"},
                                                    {"street", "Ring 2"},
                                                    {"postal_code", "80331"},
                                                    {"city", "München"},
                                                    {"country_code", "DE"}}}}),
                  });
  ASSERT_EQ(first.answers.size(), 3u);
  const std::string customer = id_of(first.answers[2]);
  // Two equal drafts: the first is issued next, the second stays a draft for the dashboard to
  // count.
  auto second = run(
      folder, {
                  request("create_vehicle", {{"opId", op(3)}, {"data", {{"make", "VW"}, {"customer_id", customer}}}}),
                  request("create_draft",
                          {{"opId", op(4)},
                           {"data", {{"customer_id", customer}, {"service_date", "2025-01-31"}, {"lines", lines}}}}),
                  request("create_draft",
                          {{"opId", op(5)},
                           {"data", {{"customer_id", customer}, {"service_date", "2025-01-31"}, {"lines", lines}}}}),
              });
  ASSERT_EQ(second.answers.size(), 3u);
  const std::string draft = id_of(second.answers[1]);
  auto third = run(
      folder,
      {request("issue_invoice", {{"opId", op(6)}, {"draftId", draft}, {"version", 1}, {"issueDate", "2025-01-31"}})});
  ASSERT_EQ(third.answers.size(), 1u);
  const std::string invoice = id_of(third.answers[0]);

  const fs::path chosen = folder.path() / "Auswertung Januar.pdf";
  // The temporary stream closes at the end of this statement, so the old content is in the file
  // before the harness starts.
  std::ofstream(chosen) << "an older report";
  // The order matters: the payment comes before the figures that include it, and each dialog entry
  // sets the answer for the report after it. Dialog entries take an answer slot too, so the
  // reports are at 5 and 7.
  auto fourth = run(folder, {
                                request("record_payment", {{"opId", op(7)},
                                                           {"input",
                                                            {{"document_id", invoice},
                                                             {"amount", 10000},
                                                             {"method", "bank_transfer"},
                                                             {"received_on", "2025-01-31"}}}}),
                                request("dashboard", Json::object()),
                                request("statistics", {{"from", "2025-01-01"}, {"to", "2025-01-31"}}),
                                request("statistics", {{"from", "2025-02-01"}, {"to", "2025-02-28"}}),
                                Json{{"dialog", chosen.string()}},
                                request("statistics_report", {{"from", "2025-01-01"}, {"to", "2025-01-31"}}),
                                Json{{"dialog", nullptr}},
                                request("statistics_report", {{"from", "2025-01-01"}, {"to", "2025-01-31"}}),
                            });
  ASSERT_EQ(fourth.answers.size(), 8u);
  const Json& dashboard = fourth.answers[1]["ok"];
  EXPECT_EQ(dashboard["customer_count"], 1);
  EXPECT_EQ(dashboard["vehicle_count"], 1);
  EXPECT_EQ(dashboard["issued_count"], 1);
  EXPECT_EQ(dashboard["open_draft_count"], 1) << "the issued draft is no longer open";
  ASSERT_EQ(dashboard["open_invoices"].size(), 1u) << dashboard.dump();
  EXPECT_EQ(dashboard["open_invoices"][0]["gross"], 29750);
  // 29750 gross less the 10000 paid leaves 19750.
  EXPECT_EQ(dashboard["open_invoices"][0]["outstanding"], 19750);
  EXPECT_EQ(dashboard["open_invoices"][0]["state"], "partially_paid");
  EXPECT_EQ(dashboard["open_invoices"][0]["customer_name"], "Eva Berg");
  EXPECT_EQ(dashboard["outstanding_total"], 19750);

  const Json& january = fourth.answers[2]["ok"];
  EXPECT_EQ(january["total_net"], 25000);
  // 25000 × 10000 / 29750 = 8403.36
  EXPECT_EQ(january["payment"], parse_json(R"({"paid":8403,"unpaid":16597,"unbilled":0})").value());
  EXPECT_EQ(january["vehicles_by_customer"], parse_json(R"([{"label":"Eva Berg","count":1}])").value())
      << "created at 00:30 in Berlin on 1 February, which is still 31 January in UTC";
  const Json& february = fourth.answers[3]["ok"];
  // Going by the Berlin date, the vehicle would be counted here instead of in January.
  EXPECT_EQ(february["vehicles_by_customer"], Json::array());
  EXPECT_EQ(february["total_net"], 0);

  EXPECT_EQ(fourth.answers[5], (Json{{"ok", chosen.string()}}));
  // A dialog answered with null is a cancelled save: the command succeeds with no path.
  EXPECT_EQ(fourth.answers[7], (Json{{"ok", nullptr}}));
  const std::string dialog =
      R"({"kind":"save","multiple":false,"title":"Bericht speichern","filters":[{"name":"PDF","extensions":["pdf"]}],)"
      R"("proposed_name":"Auswertung 2025-01-01 bis 2025-01-31.pdf"})";
  // The cancelled save showed its dialog as well, hence the same entry twice.
  EXPECT_EQ(testing::reported(fourth.raw, "dialog "), (std::vector<std::string>{dialog, dialog}));
  EXPECT_EQ(testing::reported(fourth.raw, "open "), std::vector<std::string>{chosen.string()})
      << "only the saved report is opened";
  std::ifstream written(chosen, std::ios::binary);
  // Filled with NULs, so a missing or too short file fails the comparison. A match also shows that
  // the older text was replaced.
  std::string head(5, '\0');
  written.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

}  // namespace
}  // namespace korvanta::desktop::harness
