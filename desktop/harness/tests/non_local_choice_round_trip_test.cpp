// A dialog that answers a location which is no local file (a network share, a web address),
// through the built harness: every command that shows a file dialog refuses it as "invalid_path"
// and does nothing else, and an import of several photos keeps those before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "store/images/encode_jpeg.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;
using testing::line_value;
using testing::request;
using testing::TempFolder;

// A `dialog` line sets the answer that the next file dialog gives, so it has to stand directly
// before the command that opens one. The fixture uses this with a real file to build its workshop
// in three runs, each needing ids from the one before. The tests then put addresses in place of
// the file and compare the whole error object, not just its code. Afterwards they list what is
// stored, to tell a refusal without effect from an import that was partly done.
const Json kNotAPath = {{"code", "invalid_path"}, {"fields", Json::array()}, {"kind", "io"},
                        {"message", "URL is not a valid path"}};

// The buffer holds width times height times three bytes, here 32 × 24 × 3 = 2304, all of one
// value. Different grey values give the test photos different contents.
std::string jpeg(std::uint8_t grey) {
  store::images::Image image{32, 24, store::images::PixelLayout::rgb, {}};
  image.pixels.assign(std::size_t{32} * 24 * 3, grey);
  return store::images::encode_jpeg(image, 90).value();
}

// The answer is one string for a single choice or an array of strings for several files.
Json dialog(Json answer) { return Json{{"dialog", std::move(answer)}}; }

// One workshop with something of every kind the dialog commands save: a photo, a case document,
// an issued invoice and its accounting export.
class NonLocalChoice : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so each one starts from its own folder
  // and the fixed operation ids below never meet an earlier use.
  void SetUp() override {
    write(folder.path() / "Haube.jpg", jpeg(90));
    const Json config = parse_json(
        R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE",)"
        R"("tax_number":"143/123/12345"},)"
        R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19","treatment":"taxable"}],)"
        R"("tax_rounding":"per_line","invoice_series":{"series":"invoice","prefix":"RE-","width":4,"yearly_reset":true},)"
        R"("cancellation_series":["cancellation","ST-",4,true],"payment_terms_days":14})").value();
    // The draft and the job need the customer's id, which is known only once this run has
    // answered.
    const auto first = run({
        request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
        request("update_invoicing_config", {{"opId", "0190f7a1-0000-7000-8000-0000000001c1"}, {"config", config}}),
        request("create_customer", {{"opId", "0190f7a1-0000-7000-8000-00000000c001"},
                                    {"data", {{"kind", "individual"}, {"first_name", "Eva"}, {"last_name", "Berg"},
                                              {"street", "Ring 2"}, {"postal_code", "80331"}, {"city", "München"},
                                              {"country_code", "DE"}}}}),
    });
    const std::string customer = ok(first, 2)["id"];
    // The draft line is given by position, and its last element `S19` has to match a tax code of
    // the configuration saved above.
    const auto second = run({
        request("create_job", {{"opId", "0190f7a1-0000-7000-8000-00000000a001"}, {"data", {{"customer_id", customer}}}}),
        request("create_draft", {{"opId", "0190f7a1-0000-7000-8000-00000000d001"},
                                 {"data", {{"customer_id", customer}, {"service_date", "2025-02-01"},
                                           {"lines", parse_json(R"([["Dach","1",null,25000,"0","S19"]])").value()}}}}),
    });
    job = ok(second, 0)["id"];
    const std::string draft = ok(second, 1)["id"];
    // The draft is still at version 1, as nothing has changed it since its creation. The issue
    // date, 3 February, lies within the export period of 1 to 28 February, so the export has an
    // invoice to book.
    const auto third = run({
        request("issue_invoice", {{"opId", "0190f7a1-0000-7000-8000-00000000e001"}, {"draftId", draft}, {"version", 1},
                                  {"issueDate", "2025-02-03"}}),
        dialog((folder.path() / "Haube.jpg").string()),
        request("import_photos", {{"jobId", job}}),
        dialog((folder.path() / "Haube.jpg").string()),
        request("upload_case_document", {{"jobId", job}}),
        request("execute_export", {{"opId", "0190f7a1-0000-7000-8000-00000000f001"},
                                   {"request", {{"period_from", "2025-02-01"}, {"period_to", "2025-02-28"},
                                                {"include_payments", true}, {"confirm_reexport", false}}}}),
    });
    ok(third, 0);  // the invoice that the export books
    // Dialog lines are answered too and take up a place. The requests here give 0 for the invoice,
    // 1 for a dialog, 2 for the import, 3 for a dialog, 4 for the upload and 5 for the export.
    photo = ok(third, 2)["added"][0]["id"];
    document = ok(third, 4)["id"];
    accounting_export = ok(third, 5)["id"];
  }

  // Sends one line per request to a new process on the shared folder and parses each answer. The
  // clock is set to the day the invoice is issued, so the results don't depend on the real date.
  // The checks are `EXPECT_` because `ASSERT_` can't be used in a function that returns a value; a
  // failed one is recorded and the run goes on.
  std::vector<Json> run(const std::vector<Json>& requests) {
    std::vector<std::string> lines;
    for (const auto& r : requests) lines.push_back(to_compact_text(r));
    const testing::HarnessRun r = testing::run_harness_reporting(folder.path(), lines, {"--now", "2025-02-03T10:00:00Z"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.answers.size(), requests.size());
    std::vector<Json> answers;
    for (const auto& line : r.answers) answers.push_back(line_value(line));
    return answers;
  }
  // A missing answer makes `at` throw, which fails the test. An answer without `ok` is reported
  // with its text and yields null, so the caller goes on with an empty value.
  static Json ok(const std::vector<Json>& answers, std::size_t i) {
    EXPECT_TRUE(answers.at(i).contains("ok")) << i << ": " << answers.at(i).dump();
    return answers.at(i).value("ok", Json());
  }
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before a harness process reads it.
  static void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  TempFolder folder;
  // These four ids are filled in by `SetUp` and name the records that the tests pass to the
  // commands.
  std::string job;
  std::string photo;
  std::string document;
  std::string accounting_export;
};

TEST_F(NonLocalChoice, EveryDialogCommandRefusesItAndDoesNothingElse) {
  // One row of the table: the command, its arguments, and the location its dialog answers.
  struct Case {
    std::string command;
    Json args;
    std::string entry;
  };
  const Case cases[] = {
      {"import_photos", {{"jobId", job}}, "sftp://nas/fotos/Haube.jpg"},
      {"save_photo", {{"id", photo}}, "https://example.com/Haube.jpg"},
      {"upload_case_document", {{"jobId", job}}, "smb://nas/scans/Gutachten.pdf"},
      {"save_case_document", {{"id", document}}, "file://nas/share/Gutachten.jpeg"},
      {"choose_logo", Json::object(), "https://example.com/logo.png"},
      {"statistics_report", {{"from", "2025-02-01"}, {"to", "2025-02-28"}}, "sftp://nas/berichte/Februar.pdf"},
      {"save_export", {{"id", accounting_export}}, "file://buchhaltung/export.csv"},
      {"create_backup", Json::object(), "sftp://nas/sicherungen"},
      {"choose_backup_for_restore", Json::object(), "smb://nas/sicherungen/korvanta-backup-1"},
      {"export_all_data", Json::object(), "https://example.com/daten.json"},
  };
  // Each case adds two requests, so case i has its dialog answer at 2i and its command's answer at
  // 2i + 1.
  std::vector<Json> requests;
  for (const auto& c : cases) {
    requests.push_back(dialog(c.entry));
    requests.push_back(request(c.command, c.args));
  }
  // What the commands would have left behind, read after them in the same run.
  requests.push_back(request("list_photos", {{"jobId", job}, {"includeArchived", true}}));
  requests.push_back(request("list_case_documents", {{"jobId", job}, {"includeArchived", true}}));
  requests.push_back(request("confirm_restore", Json::object()));
  const auto answers = run(requests);
  ASSERT_EQ(answers.size(), requests.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The dialog line itself is accepted with null whatever the location is. The refusal comes
    // only from the command that uses it.
    EXPECT_EQ(answers[2 * i], (Json{{"ok", nullptr}})) << cases[i].command;
    EXPECT_EQ(answers[2 * i + 1], (Json{{"error", kNotAPath}})) << cases[i].command;
  }
  // The ten cases take the first 20 answers, so the three reads that follow start at index 20.
  const std::size_t after = 2 * std::size(cases);
  // One photo and one document are left, those from `SetUp`; an import or upload that went through
  // would make it two.
  EXPECT_EQ(ok(answers, after).size(), 1u);
  EXPECT_EQ(ok(answers, after + 1).size(), 1u);
  // The refused choice of a backup left nothing selected, so there is nothing to confirm.
  EXPECT_EQ(answers[after + 2]["error"]["code"], "no_backup_selected");
  // The refused `create_backup` did not leave even an empty backup folder in the data folder.
  EXPECT_FALSE(fs::exists(folder.path() / "data" / "backups"));
}

TEST_F(NonLocalChoice, AnImportKeepsThePhotosBeforeTheEntryAndStopsThere) {
  // Both files exist and are readable images, so if one is missing from the list, that is due to
  // its place in the selection and not to its content.
  write(folder.path() / "Tuer.jpg", jpeg(30));
  write(folder.path() / "Dach.jpg", jpeg(200));
  // The address stands between the two files: Tuer.jpg comes before it and Dach.jpg after it.
  const auto answers = run({
      dialog(Json::array({(folder.path() / "Tuer.jpg").string(), "sftp://nas/fotos/Kotfluegel.jpg",
                          (folder.path() / "Dach.jpg").string()})),
      request("import_photos", {{"jobId", job}, {"panel", "dach"}}),
      request("list_photos", {{"jobId", job}, {"includeArchived", true}}),
  });
  ASSERT_EQ(answers.size(), 3u);
  // The command answers with an error although one photo has been stored, so an error here doesn't
  // mean that nothing was imported.
  EXPECT_EQ(answers[1], (Json{{"error", kNotAPath}}));
  // The clock of each run starts at the same instant, so the list's order says nothing here.
  std::multiset<std::pair<std::string, Json>> photos;
  // A multiset ignores order but still counts repeats, so a photo stored twice would fail the
  // comparison.
  for (const Json& p : ok(answers, 2)) photos.emplace(p["original_name"].get<std::string>(), p["panel"]);
  // Haube.jpg was imported by `SetUp` without a panel, hence the null. Tuer.jpg carries the panel
  // of this import, and Dach.jpg is absent because the import stopped at the address.
  EXPECT_EQ(photos, (std::multiset<std::pair<std::string, Json>>{{"Haube.jpg", nullptr}, {"Tuer.jpg", "dach"}}));
}

}  // namespace
}  // namespace korvanta::desktop::harness
