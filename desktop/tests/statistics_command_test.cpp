// The dashboard, the statistics and their report through the real dispatcher table: the order of
// the refusals, the figures of a workspace read from the store, and the report's dialog, file and
// opening.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "core/document_settings.hpp"
#include "core/tests/invoice_seed.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/records/job.hpp"
#include "store/rows/record_row.hpp"
#include "store/tests/stored_calculation.hpp"
#include "store/transaction.hpp"

namespace korvanta::desktop {
namespace {

// Each call makes a new id, so every change a test sends is an operation of its own.
std::string op() { return uuid_string(new_id()); }
// The same kind of id already quoted as a JSON string, for arguments that are spliced together as
// raw text.
std::string op_text() { return json_string_text(op()); }

// Opens the state but sets up no workspace, so a test can meet the refusals that come before one
// exists and must send initialize_workspace itself when it needs figures.
class StatisticsCommand : public CommandTest {
 protected:
  void SetUp() override { open_state(); }
};

// Each call repairs the fault the one before was refused for, so the answers show the order of the
// checks: from, to, their order, then the workspace.
TEST_F(StatisticsCommand, JudgesFromToAndPeriodBeforeTheWorkspace) {
  // Both bounds are unusable here, and the answer quotes only from, since February 2025 has no
  // 30th day.
  EXPECT_EQ(call("statistics", {{"from", "2025-02-30"}, {"to", "nie"}}),
            error_of("validation", "invalid_date", "2025-02-30"));
  EXPECT_EQ(call("statistics", {{"from", "2025-01-31"}, {"to", "nie"}}), error_of("validation", "invalid_date", "nie"));
  // Both dates are valid on their own and lie one day the wrong way round.
  EXPECT_EQ(call("statistics", {{"from", "2025-02-01"}, {"to", "2025-01-31"}}),
            error_of("validation", "invalid_period", "from is after to"));
  // Equal bounds make a valid period of one day, so the call passes the date checks and is stopped
  // only by the missing workspace.
  EXPECT_EQ(call("statistics", {{"from", "2025-01-31"}, {"to", "2025-01-31"}}),
            error_of("rule", "workspace_not_initialized", "business rule violated: workspace_not_initialized"));
  // The input is given as an array of values here instead of an object with field names; the
  // command takes both forms.
  ASSERT_TRUE(call_text("initialize_workspace", R"({"input":["Dellen-Werkstatt","PC","Ina"]})").starts_with("ok "));
  EXPECT_TRUE(
      call("statistics", {{"from", "2025-01-31"}, {"to", "2025-01-31"}}).starts_with(R"(ok {"from":"2025-01-31")"));
}

// A date is quoted back as every refusal quotes the caller's text: its first 200 characters,
// counted as characters, so a long bound never comes back whole.
TEST_F(StatisticsCommand, ADateRefusalQuotesTheFirstTwoHundredCharactersOfTheText) {
  ASSERT_TRUE(call_text("initialize_workspace", R"({"input":["Dellen-Werkstatt","PC","Ina"]})").starts_with("ok "));
  // "ä" takes two bytes in UTF-8, so the first 200 characters are the first 400 bytes. A cut
  // counted in bytes would return only 100 of them.
  std::string umlauts;
  for (int i = 0; i < 300; ++i) umlauts += "ä";
  // The text starts with a well-formed date, so a parser that stopped after ten characters would
  // accept it. With its tail it is 100,010 bytes long, of which the refusal may quote 200.
  const std::string long_date = "2025-01-01" + std::string(100'000, '9');
  // One bound per case is bad and the other valid, so the quoted text can come only from the bad
  // one. calendar_jobs is included because it has to quote its dates in the same way.
  const struct {
    std::string_view command;
    Json args;
    std::string quoted;
  } cases[] = {
      {"statistics", {{"from", long_date}, {"to", "2025-01-31"}}, long_date.substr(0, 200)},
      {"statistics", {{"from", "2025-01-01"}, {"to", umlauts}}, umlauts.substr(0, 400)},
      {"calendar_jobs", {{"from", umlauts}, {"to", "2025-01-31"}}, umlauts.substr(0, 400)},
  };
  for (const auto& [command, args, quoted] : cases) {
    EXPECT_EQ(call(command, args), error_of("validation", "invalid_date", quoted)) << command;
  }
}

TEST_F(StatisticsCommand, CountsTheVehiclesTakenInByTheirUtcDateUnderTheirCustomer) {
  ASSERT_TRUE(call_text("initialize_workspace", R"({"input":["Dellen-Werkstatt","PC","Ina"]})").starts_with("ok "));
  const Json customer =
      ok("create_customer",
         {{"opId", op()},
          {"data", {{"kind", "individual"}, {"first_name", "Eva"}, {"last_name", "Berg"}, {"country_code", "DE"}}}});
  ok("create_vehicle", {{"opId", op()}, {"data", {{"make", "VW"}, {"customer_id", customer["id"]}}}});
  // A vehicle without a customer is counted under the label "Ohne Kunde".
  ok("create_vehicle", {{"opId", op()}, {"data", {{"make", "BMW"}}}});
  // This one has no customer either. If archived vehicles counted, "Ohne Kunde" would show 2
  // instead of 1.
  const Json archived = ok("create_vehicle", {{"opId", op()}, {"data", {{"make", "Audi"}}}});
  // Version 1 is the version of a record that has just been created; the change names the version
  // it is based on.
  ok("set_vehicle_archived", {{"opId", op()}, {"id", archived["id"]}, {"version", 1}, {"archived", true}});

  // The day is taken from the same clock in UTC, not from local time, because the vehicles are
  // counted by their UTC date.
  const std::string today = fmt_date(timestamp_date(now_millis()));
  const Json report = ok("statistics", {{"from", today}, {"to", today}});
  EXPECT_EQ(report["vehicles_by_customer"],
            parsed(R"([{"label":"Eva Berg","count":1},{"label":"Ohne Kunde","count":1}])"));
  EXPECT_EQ(report["total_net"], 0);
  // The month of the period is listed even though no invoice falls into it. The size is asserted
  // because the next line reads the first entry.
  ASSERT_EQ(report["by_month"].size(), 1u);
  EXPECT_EQ(report["by_month"][0]["month"], today.substr(0, 7));
}

namespace fs = std::filesystem;
using core::testing::InvoiceSeed;

// A workspace with invoices written straight into the store and payments recorded on them.
class FiguresCommand : public CommandTest {
 protected:
  // The context can be read only once the workspace exists, so the workspace is opened first.
  void SetUp() override {
    open_workspace();
    context_ = workspace_context();
  }

  // Writes the invoice directly, without a draft and without the issuing command, so a test can
  // choose number, dates and amounts freely. The store lock ends with the method, before the test
  // sends its next command.
  Identifier invoice(InvoiceSeed seed) {
    auto guard = state_->lock_store();
    return core::testing::seed_invoice(guard.store(), context_, seed);
  }
  // Takes the seed the invoice was made from as well as its id, so pass the same seed to both
  // helpers.
  void cancel(const Identifier& invoice, InvoiceSeed seed) {
    auto guard = state_->lock_store();
    core::testing::seed_cancellation(guard.store(), context_, invoice, seed);
  }
  // The seed sets only the status. A damage type is added in a second step that reads the job
  // back, changes it and writes it as the next version.
  Identifier job(store::JobStatus status, std::optional<std::string> damage_type = std::nullopt) {
    auto guard = state_->lock_store();
    const Identifier id = core::testing::seed_job(guard.store(), context_, status);
    if (damage_type) {
      auto job = store::find_record<store::Job>(guard.store().connection, context_.organization_id, id).value().value();
      job.data.case_details.damage_type = damage_type;
      // A changed row is stored under the next version number, as the archive step of the unbilled
      // test also does.
      job.meta.version += 1;
      EXPECT_TRUE(
          store::write_transaction(guard.store(), [&](store::Transaction& tx) { return store::update_row(tx, job); }));
    }
    return id;
  }
  // Unlike the seeds, a payment goes through the real command. It is received on 2026-01-02, after
  // each period the tests ask for, so the figures show that payments count towards their invoice
  // whatever day they came in.
  void pay(const Identifier& invoice, Money amount) {
    ok("record_payment", {{"opId", op()},
                          {"input",
                           {{"document_id", uuid_string(invoice)},
                            {"amount", amount},
                            {"method", "cash"},
                            {"received_on", "2026-01-02"}}}});
  }

  // Carries the organization, the actor and the time that seeded rows are written with. A test
  // that needs another time changes a copy.
  store::OperationContext context_;
};

// The answer is compared as text, so the order of the keys is checked along with the zeros.
TEST_F(FiguresCommand, AnEmptyWorkspaceAnswersZerosAndEmptyLists) {
  EXPECT_EQ(call_text("dashboard"),
            R"(ok {"customer_count":0,"vehicle_count":0,"job_count":0,"issued_count":0,"jobs_by_status":[],)"
            R"("open_draft_count":0,"open_invoices":[],"outstanding_total":0})");
}

TEST_F(FiguresCommand, DashboardListsTheOpenInvoicesWithoutDueDateFirstAndInIssueOrderOnOneDay) {
  // The storniert job is seeded first but listed last in jobs_by_status, so the list does not
  // follow the order of creation.
  job(store::JobStatus::storniert);
  job(store::JobStatus::anfrage);
  job(store::JobStatus::anfrage);
  // The customer gets a draft and is archived afterwards: the draft stays in open_draft_count
  // while the customer drops out of customer_count.
  const Json archived =
      ok("create_customer",
         {{"opId", op()}, {"data", {{"kind", "business"}, {"company_name", "Alt GmbH"}, {"country_code", "DE"}}}});
  ok("create_draft", {{"opId", op()}, {"data", {{"customer_id", archived["id"]}, {"lines", Json::array()}}}});
  ok("set_customer_archived", {{"opId", op()}, {"id", archived["id"]}, {"version", 1}, {"archived", true}});

  // Due on the same day as RE-9 below but issued five days later. RE-3 is seeded first and has the
  // lower number, so only the issue date can put RE-9 ahead of it.
  const Identifier part_paid =
      invoice({.gross = 11900, .number = "RE-3", .issue_date = {2025, 1, 10}, .due_date = Date{2025, 3, 1}});
  pay(part_paid, 5000);
  const Identifier same_day =
      invoice({.gross = 100, .number = "RE-9", .issue_date = {2025, 1, 5}, .due_date = Date{2025, 3, 1}});
  // No due date at all, which places this invoice before each dated one.
  const Identifier undated = invoice({.gross = 11900, .number = "RE-4", .due_date = std::nullopt});
  // The name in the list has to come from the recipient on the invoice, because the seeded
  // invoices share one customer record.
  invoice({.gross = 11900, .number = "RE-5", .due_date = Date{2025, 2, 1}, .recipient = "Bert Beule"});
  // Paid in full, so it is issued but no longer open.
  pay(invoice({.gross = 11900, .number = "RE-6"}), 11900);
  // Overpaid by 50. It leaves the list like a paid invoice, and the surplus must not lower the
  // outstanding total.
  pay(invoice({.gross = 100, .number = "RE-7"}), 150);
  const InvoiceSeed cancelled{.gross = 11900, .number = "RE-8"};
  cancel(invoice(cancelled), cancelled);

  const Json dashboard = ok_text("dashboard");
  EXPECT_EQ(dashboard["customer_count"], 1) << "the seeded customer, not the archived one";
  EXPECT_EQ(dashboard["job_count"], 3);
  EXPECT_EQ(dashboard["jobs_by_status"], parsed(R"([["anfrage",2],["storniert",1]])"));
  // Seven invoices, RE-3 to RE-9, and the cancellation of RE-8, which is an issued document too.
  EXPECT_EQ(dashboard["issued_count"], 8);
  EXPECT_EQ(dashboard["open_draft_count"], 1);
  // RE-4 and RE-5 in full, RE-9 with 100, and RE-3 with 11900 - 5000 = 6900, together 30800.
  EXPECT_EQ(dashboard["outstanding_total"], 11900 + 11900 + 100 + 6900);
  const Json& rows = dashboard["open_invoices"];
  // Asserted rather than expected, since the lines below index into the rows.
  ASSERT_EQ(rows.size(), 4u) << rows.dump();
  EXPECT_EQ(rows[0]["id"], uuid_string(undated));
  EXPECT_EQ(rows[1]["document_number"], "RE-5");
  EXPECT_EQ(rows[1]["customer_name"], "Bert Beule");
  EXPECT_EQ(rows[2]["id"], uuid_string(same_day)) << "issued on 2025-01-05, before RE-3";
  // The last row as written, keys in their order.
  EXPECT_NE(call_text("dashboard")
                .find(fmt::format(R"({{"id":"{}","document_number":"RE-3","customer_name":"Anna Blech",)"
                                  R"("issue_date":"2025-01-10","due_date":"2025-03-01","gross":11900,)"
                                  R"("outstanding":6900,"state":"partially_paid"}}],"outstanding_total":30800}})",
                                  uuid_string(part_paid))),
            std::string::npos);
  EXPECT_EQ(rows[0]["due_date"], nullptr);
  EXPECT_EQ(rows[0]["state"], "open");
}

TEST_F(FiguresCommand, StatisticsSplitEachInvoiceByItsPaymentsAndLeaveCancellationsOut) {
  // The job is already abgerechnet, so it gives its damage type to the invoice and adds nothing to
  // unbilled.
  const Identifier damaged = job(store::JobStatus::abgerechnet, "Hagel");
  // 595 is half of the gross 1190, so half of the net 1000 counts as paid: 500 paid and 500
  // unpaid. The issue date is the last day of the period, which still belongs to it.
  pay(invoice({.gross = 1190, .net = 1000, .number = "RE-1", .issue_date = {2025, 1, 31}, .job_id = damaged}), 595);
  // Paid in full before it is cancelled. If it counted, it would add 2000 to the total and to
  // paid.
  const InvoiceSeed cancelled{.gross = 2380, .net = 2000, .number = "RE-2", .issue_date = {2025, 1, 31}};
  const Identifier cancelled_id = invoice(cancelled);
  pay(cancelled_id, 2380);
  cancel(cancelled_id, cancelled);
  // Issued one day after the period ends, so its net of 100 must not appear.
  invoice({.gross = 119, .net = 100, .number = "RE-3", .issue_date = {2025, 2, 1}});

  const Json report = ok("statistics", {{"from", "2025-01-01"}, {"to", "2025-01-31"}});
  EXPECT_EQ(report["total_net"], 1000);
  EXPECT_EQ(report["payment"], parsed(R"({"paid":500,"unpaid":500,"unbilled":0})"));
  EXPECT_EQ(report["by_kind"], parsed(R"({"individual":1000,"business":0})"));
  EXPECT_EQ(report["by_customer"], parsed(R"([{"label":"Anna Blech","net":1000}])"));
  // "Ohne Angabe" is listed even with a net of 0.
  EXPECT_EQ(report["by_damage_type"], parsed(R"([{"label":"Hagel","net":1000},{"label":"Ohne Angabe","net":0}])"));
  EXPECT_EQ(report["by_month"], parsed(R"([{"month":"2025-01","net":1000}])"));
}

// Only the saved calculations of jobs still open count as not billed yet, by the UTC day the job was
// taken in; each case's amount is its own power of two, so the sum names the jobs that counted.
TEST_F(FiguresCommand, UnbilledSumsTheCalculationsOfTheOpenJobsTakenInDuringThePeriod) {
  using store::JobStatus;
  // calculated says whether a calculation is stored for the job, and counts whether its amount
  // belongs in the sum. The times sit on the first and last millisecond of March and just outside
  // them.
  const struct Case {
    JobStatus status;
    std::string_view created_at;
    bool archived;
    bool calculated;
    bool counts;
  } cases[] = {
      {JobStatus::in_bearbeitung, "2025-03-01T00:00:00.000Z", false, true, true},
      {JobStatus::abgeschlossen, "2025-03-31T23:59:59.999Z", true, true, true},
      {JobStatus::anfrage, "2025-03-15T12:00:00.000Z", false, true, true},
      {JobStatus::abgerechnet, "2025-03-15T12:00:00.000Z", false, true, false},
      {JobStatus::bezahlt, "2025-03-15T12:00:00.000Z", false, true, false},
      {JobStatus::storniert, "2025-03-15T12:00:00.000Z", false, true, false},
      {JobStatus::kalkulation, "2025-03-15T12:00:00.000Z", false, false, false},
      {JobStatus::in_bearbeitung, "2025-02-28T23:59:59.999Z", false, true, false},
      {JobStatus::in_bearbeitung, "2025-04-01T00:00:00.000Z", false, true, false},
  };
  Money expected = 0;
  // Starts at 100 and doubles with each case. The first three cases count, so the sum is 100 + 200
  // + 400 = 700.
  Money amount = 100;
  for (const auto& c : cases) {
    // A copy, so the time of one case does not leak into the next or into the fixture.
    auto context = context_;
    context.at = parse_timestamp(c.created_at).value();
    auto guard = state_->lock_store();
    auto& store = guard.store();
    const Identifier id = core::testing::seed_job(store, context, c.status);
    // The row is read back because archiving writes the whole record, not single fields.
    auto job = store::find_record<store::Job>(store.connection, context.organization_id, id).value().value();
    ASSERT_TRUE(store::write_transaction(store, [&](store::Transaction& tx) -> Result<void> {
      // An archived job still counts: archiving hides it but does not bill it.
      if (c.archived) {
        job.meta.archived_at = context.at;
        job.meta.version += 1;
        TRY(store::update_row(tx, job));
      }
      // The kalkulation job has an open status but no stored calculation, so there is no amount to
      // add. The transaction still succeeds.
      if (!c.calculated) return {};
      // Hourly rate, surcharges and consumables are zero or switched off and the single panel has
      // a fixed price, so the calculation comes to exactly the amount.
      const std::string data = fmt::format(
          R"({{"labour_unit":"hours","hourly_rate":0,"aluminium_surcharge_percent":"0",)"
          R"("adhesive_surcharge_percent":"0","consumables_percent":"0","apply_consumables":false,"panels":[)"
          R"({{"panel":"dach","aluminium":false,"adhesive":false,"dent_count":1,)"
          R"("pricing":{{"kind":"price","amount":{}}},"note":null}}],"items":[]}})",
          amount);
      return store::insert_row(tx, store::StoredCalculation{new_id(), context.organization_id, id, data,
                                                            new_record_meta(context.at, context.actor_id)});
    })) << c.created_at;
    if (c.counts) expected += amount;
    // Doubled for cases that do not count as well. A job counted by mistake, such as the fourth
    // with 800, would then show in the sum.
    amount *= 2;
  }

  const Json report = ok("statistics", {{"from", "2025-03-01"}, {"to", "2025-03-31"}});
  EXPECT_EQ(report["payment"], Json({{"paid", 0}, {"unpaid", 0}, {"unbilled", expected}}));
}

// The invoicing configuration the report's letterhead is taken from.
const char* const kConfig =
    R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE",)"
    R"("tax_number":"143/123/12345"},)"
    R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19","treatment":"taxable"}],)"
    R"("tax_rounding":"per_line","invoice_series":{"series":"invoice","prefix":"RE-","width":5,"yearly_reset":true},)"
    R"("cancellation_series":["cancellation","ST-",5,true],"payment_terms_days":14})";

// Reads in binary mode so that the bytes of a PDF arrive unchanged.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST_F(FiguresCommand, TheReportRefusesBeforeItsDialogOpens) {
  const Json period = {{"from", "2025-01-01"}, {"to", "2025-03-31"}};
  // Invoicing is not configured yet either, so this answer shows that the period is judged before
  // the configuration.
  EXPECT_EQ(call("statistics_report", {{"from", "2025-04-01"}, {"to", "2025-03-31"}}),
            error_of("validation", "invalid_period", "from is after to"));
  EXPECT_EQ(call("statistics_report", period),
            error_of("rule", "invoicing_not_configured", "business rule violated: invoicing_not_configured"));
  ok_text("update_invoicing_config", std::string(R"({"opId":)") + op_text() + R"(,"config":)" + kConfig + "}");
  {
    // A logo named in the settings whose file has gone from the file store since.
    auto guard = state_->lock_store();
    // Only the settings row is written and no image is put into the file store, so the report
    // finds a reference without a file. The block ends the store lock before the next command is
    // sent.
    const store::DocumentSettings settings{store::ImageRef{std::string(64, 'a'), store::images::MediaType::png},
                                           std::nullopt, std::nullopt};
    ASSERT_TRUE(store::write_transaction(guard.store(), [&](store::Transaction& tx) {
      return core::document_settings_update(tx, context_, new_id(), std::nullopt, settings);
    }));
  }
  EXPECT_EQ(call("statistics_report", period),
            error_of("rule", "attachment_file_missing", "business rule violated: attachment_file_missing"));
  EXPECT_TRUE(app_.dialogs.empty()) << "no refusal opens the dialog";
}

TEST_F(FiguresCommand, TheReportIsSavedWhereTheUserChoseAndOpened) {
  ok_text("update_invoicing_config", std::string(R"({"opId":)") + op_text() + R"(,"config":)" + kConfig + "}");
  const Json period = {{"from", "2025-01-01"}, {"to", "2025-03-31"}};
  const fs::path chosen = dir_.path() / "Bericht.pdf";
  // Older content at the chosen path, for two checks: a cancel must leave it untouched, and a save
  // must replace it completely.
  std::ofstream(chosen) << std::string(100000, 'x');

  // An empty answer stands for a cancelled dialog. The command then answers null, which is a
  // success and not an error.
  app_.dialog_answers.push_back(std::nullopt);
  EXPECT_EQ(call("statistics_report", period), "ok null");
  ASSERT_EQ(app_.dialogs.size(), 1u);
  EXPECT_EQ(app_.dialogs[0].title, "Bericht speichern");
  EXPECT_EQ(app_.dialogs[0].proposed_name, "Auswertung 2025-01-01 bis 2025-03-31.pdf");
  ASSERT_EQ(app_.dialogs[0].filters.size(), 1u);
  EXPECT_EQ(app_.dialogs[0].filters[0].name, "PDF");
  EXPECT_EQ(app_.dialogs[0].filters[0].extensions, std::vector<std::string>{"pdf"});
  EXPECT_EQ(file_text(chosen), std::string(100000, 'x')) << "a cancel writes nothing";
  EXPECT_TRUE(app_.opened.empty());

  app_.dialog_answers.push_back(std::vector{chosen});
  // The answer is the path the report was written to, as a JSON string.
  EXPECT_EQ(call("statistics_report", period), "ok " + json_string_text(chosen.string()));
  const std::string pdf = file_text(chosen);
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  EXPECT_TRUE(pdf.ends_with("%%EOF\n") || pdf.ends_with("%%EOF")) << "the old, longer content is gone";
  EXPECT_EQ(app_.opened, std::vector{chosen});

  // The opener fails from here on. The error is reported, but only after the report has been
  // written.
  app_.open_error = "no application for PDF files";
  app_.dialog_answers.push_back(std::vector{chosen});
  // With the old file gone, the one found afterwards can come only from this call.
  fs::remove(chosen);
  EXPECT_EQ(call("statistics_report", period), error_of("io", "open_failed", "no application for PDF files"));
  EXPECT_TRUE(file_text(chosen).starts_with("%PDF-")) << "the file stays written";
  // The folder does not exist, so writing fails. The opener would still fail too, but write_failed
  // is reported because the write comes first.
  const fs::path nowhere = dir_.path() / "fehlt" / "Bericht.pdf";
  app_.dialog_answers.push_back(std::vector{nowhere});
  EXPECT_EQ(call("statistics_report", period), error_of("io", "write_failed", "No such file or directory"));
}

}  // namespace
}  // namespace korvanta::desktop
