// The case documents, the document settings and the logo through the built harness binary, the
// dialogs answered from its queue and the openings read from its standard error, over several
// runs on one data folder with one fixed clock: a later process renders the same bytes again and
// answers what the earlier one registered.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "base/sha256.hpp"
#include "desktop/harness/protocol.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "store/images/encode_jpeg.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;
using testing::dialog;
using testing::HarnessRun;
using testing::line_value;
using testing::reported;
using testing::request;
using testing::TempFolder;

// Every run gets this time through --now. Its day is written out again in the expected file names
// and in the issue date, so a change here has to be made there too.
const std::string kNow = "2025-02-03T10:00:00Z";

// A file that cannot be opened reads as empty text. Comparing two files therefore needs one of
// them known to have content, as the PDF copy is once its first bytes were checked.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// One grey fills the whole picture, three bytes to a pixel: 120 by 40 gives 14,400 bytes. The
// width is widened to size_t first so that the product is not computed in 32 bits.
std::string jpeg(std::uint32_t width, std::uint32_t height, std::uint8_t grey) {
  store::images::Image image{width, height, store::images::PixelLayout::rgb, {}};
  image.pixels.assign(std::size_t{width} * height * 3, grey);
  return store::images::encode_jpeg(image, 90).value();
}

// The viewer copies land in the cache folder the harness is given, never in the user's own.
class CaseDocumentRoundTrip : public ::testing::Test {
 protected:
  // The harness is started as a child and inherits the variable, so it has to be set before the
  // first run. It is removed again so that later tests in this process do not point at this test's
  // folder.
  void SetUp() override { setenv("XDG_CACHE_HOME", cache.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

  // Each call is a new process on the same data folder. ASSERT macros cannot be used in a function
  // that returns a value, so a wrong number of answers is only noted here, and the test asserts
  // the size again before it indexes.
  HarnessRun run(const std::vector<Json>& requests) {
    std::vector<std::string> lines;
    for (const auto& r : requests) lines.push_back(to_compact_text(r));
    HarnessRun r = testing::run_harness_reporting(folder.path(), lines, {"--now", kNow});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.answers.size(), requests.size());
    return r;
  }
  // An error answer and an ok of null would both come back as null, so the presence of the key is
  // checked separately and the raw answer is printed when it is missing.
  static Json ok(const HarnessRun& r, std::size_t i) {
    const Json answer = line_value(r.answers.at(i));
    EXPECT_TRUE(answer.contains("ok")) << i << ": " << r.answers.at(i);
    return answer.value("ok", Json());
  }
  // A successful answer gives null here, which then fails the comparison with the expected error.
  static Json error(const HarnessRun& r, std::size_t i) { return line_value(r.answers.at(i)).value("error", Json()); }
  fs::path copies() const { return cache.path() / "app.korvanta.desktop" / "documents"; }

  TempFolder folder;
  TempFolder cache;
};

// The entity serves as the code and also starts the message: "image" gives the code image and the
// message "image not found".
Json not_found(std::string_view entity) {
  return Json{{"code", entity}, {"fields", Json::array()}, {"kind", "not_found"}, {"message", fmt::format("{} not found", entity)}};
}

TEST_F(CaseDocumentRoundTrip, LogoUploadsGenerationIssuedPdfOpeningAndSettings) {
  const std::string logo = jpeg(120, 40, 40);
  const std::string logo_sha = sha256_hex(logo);
  const fs::path logo_file = folder.path() / "Logo.jpg";
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // harness reads it.
  std::ofstream(logo_file, std::ios::binary) << logo;
  const std::string scan = jpeg(64, 48, 200);
  // Two dots and the long extension are deliberate inputs: the title must lose only the last part,
  // and the copy for the viewer gets .jpg instead of .jpeg.
  const fs::path scan_file = folder.path() / "Gutachten.final.jpeg";
  std::ofstream(scan_file, std::ios::binary) << scan;

  // The invoice series is given as an object and the cancellation series as a list of the same
  // four fields in order: series, prefix, width, yearly_reset. Both forms are accepted.
  const Json config = parse_json(
      R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE","vat_id":"DE123456789"},)"
      R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19","treatment":"taxable"}],)"
      R"("tax_rounding":"per_line","invoice_series":{"series":"invoice","prefix":"RE-","width":4,"yearly_reset":true},)"
      R"("cancellation_series":["cancellation","ST-",4,true],"payment_terms_days":14})").value();
  // All lines of a run are handed over at once, so a request that needs an id from an answer has
  // to wait for the next run. The null queued for the dialog stands for closing it without a
  // choice.
  const HarnessRun first = run({
      request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
      request("create_customer", {{"opId", "0190f7a1-0000-7000-8000-00000000c001"},
                                  {"data", {{"kind", "individual"}, {"first_name", "Anna"}, {"last_name", "Müller & <Söhne>"},
                                            {"street", "Hof 2"}, {"postal_code", "80331"}, {"city", "München"},
                                            {"country_code", "DE"}}}}),
      request("update_invoicing_config", {{"opId", "0190f7a1-0000-7000-8000-0000000001c1"}, {"config", config}}),
      request("get_document_settings", Json::object()),
      dialog(nullptr),
      request("choose_logo", Json::object()),
  });
  ASSERT_EQ(first.answers.size(), 6U);
  const std::string customer = ok(first, 1)["id"];
  EXPECT_EQ(first.answers[2], R"({"ok":1})");
  // Before the first save the version is null, and that is what the first update sends as
  // expectedVersion. The save makes it 1, and the update in the fourth run expects 1 and makes it
  // 2.
  EXPECT_EQ(first.answers[3], R"({"ok":{"settings":{"logo":null,"repair_order_terms":null,"estimate_note":null},"version":null}})");
  EXPECT_EQ(first.answers[5], R"({"ok":null})");

  const HarnessRun second = run({
      request("create_job", {{"opId", "0190f7a1-0000-7000-8000-00000000a001"}, {"data", {{"customer_id", customer}}}}),
      request("create_draft", {{"opId", "0190f7a1-0000-7000-8000-00000000d001"},
                               {"data", {{"customer_id", customer}, {"service_date", "2025-02-01"},
                                         {"lines", {{{"description", "Dach ausbeulen"}, {"quantity", "1"}, {"unit_price", 45000},
                                                     {"discount_percent", "0"}, {"tax_code", "S19"}}}}}}}),
  });
  ASSERT_EQ(second.answers.size(), 2U);
  const std::string job = ok(second, 0)["id"];
  const std::string job_number = ok(second, 0)["job_number"];
  const std::string acceptance_name = "Abnahmebestätigung_" + job_number + "_2025-02-03.pdf";
  const std::string draft = ok(second, 1)["id"];

  // The logo is stored by choosing it and becomes the logo only when the settings are saved with it.
  const std::string generate_op = "0190f7a1-0000-7000-8000-00000000e001";
  // The request is kept whole because the fourth run sends it again unchanged, with the same opId.
  const Json acceptance_request =
      request("generate_case_document", {{"opId", generate_op}, {"jobId", job}, {"kind", "acceptance"}, {"options", Json::object()}});
  const Json logo_ref = {{"sha256", logo_sha}, {"media_type", "image/jpeg"}};
  // The same hash in capitals must not find the image: stored_image matches the lower-case form
  // only. The cast to unsigned char is there because toupper is undefined for negative values.
  std::string upper_sha = logo_sha;
  for (char& ch : upper_sha) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const HarnessRun third = run({
      dialog(logo_file.string()),
      request("choose_logo", Json::object()),
      request("update_document_settings",
              {{"opId", "0190f7a1-0000-7000-8000-0000000005e1"}, {"expectedVersion", nullptr},
               {"settings", {{"logo", logo_ref}, {"repair_order_terms", "  Zahlbar sofort.\n"}}}}),
      request("get_document_settings", Json::object()),
      request("stored_image", {{"sha256", logo_sha}}),
      request("stored_image", {{"sha256", upper_sha}}),
      dialog("file://" + scan_file.string()),
      request("upload_case_document", {{"jobId", job}}),
      acceptance_request,
      request("generate_case_document", {{"opId", "0190f7a1-0000-7000-8000-00000000e002"}, {"jobId", job}, {"kind", "invoice"}, {"options", Json::object()}}),
      request("issue_invoice", {{"opId", "0190f7a1-0000-7000-8000-00000000f001"}, {"draftId", draft}, {"version", 1}, {"issueDate", "2025-02-03"}}),
  });
  ASSERT_EQ(third.answers.size(), 11U);
  EXPECT_EQ(third.answers[1], fmt::format(R"({{"ok":{{"sha256":"{}","media_type":"image/jpeg"}}}})", logo_sha));
  EXPECT_EQ(third.answers[2], R"({"ok":1})");
  // The terms were sent with spaces in front and a line break behind and come back trimmed; the
  // note that was left out comes back as null.
  EXPECT_EQ(third.answers[3], fmt::format(R"({{"ok":{{"settings":{{"logo":{{"sha256":"{}","media_type":"image/jpeg"}},)"
                                          R"("repair_order_terms":"Zahlbar sofort.","estimate_note":null}},"version":1}}}})",
                                          logo_sha));
  // The image is served as base64 and must decode to the very bytes of the chosen file, so
  // choosing a logo does not encode it anew. The failure text is cut to 200 characters to keep the
  // image out of the output.
  auto served = decode_base64(line_value(third.answers[4]).value("bytes", ""));
  ASSERT_TRUE(served) << third.answers[4].substr(0, 200);
  EXPECT_EQ(std::string(served->begin(), served->end()), logo);
  EXPECT_EQ(error(third, 5), not_found("image"));

  const Json upload = ok(third, 7);
  EXPECT_EQ(upload["kind"], "upload");
  EXPECT_EQ(upload["title"], "Gutachten.final");
  EXPECT_EQ(upload["file_name"], "Gutachten.final.jpeg");
  EXPECT_EQ(upload["media_type"], "image/jpeg");
  // The hash is that of the file on disk, so the upload is stored unchanged.
  EXPECT_EQ(upload["sha256"], sha256_hex(scan));
  const Json acceptance = ok(third, 8);
  EXPECT_EQ(acceptance["kind"], "acceptance");
  EXPECT_EQ(acceptance["title"], "Abnahmebestätigung " + job_number);
  EXPECT_EQ(acceptance["file_name"], acceptance_name);
  EXPECT_EQ(acceptance["media_type"], "application/pdf");
  // An invoice cannot be generated from a job; its PDF comes from the issued document, through
  // issued_document_pdf in the next run.
  EXPECT_EQ(error(third, 9)["code"], "document_source_mismatch");
  const std::string invoice = ok(third, 10)["id"];
  const std::string number = ok(third, 10)["document_number"];

  const std::vector<std::string> dialogs = reported(third, "dialog ");
  ASSERT_EQ(dialogs.size(), 2U);
  EXPECT_EQ(dialogs[0], R"({"kind":"open","multiple":false,"title":"Logo auswählen","filters":[{"name":"Bilder","extensions":["png","jpg","jpeg","webp"]}],"proposed_name":null})");
  EXPECT_EQ(dialogs[1], R"({"kind":"open","multiple":false,"title":"Datei zum Auftrag hinzufügen","filters":[{"name":"PDF und Bilder","extensions":["pdf","jpg","jpeg","png","webp"]}],"proposed_name":null})");

  // Another process: the same operation renders the same bytes and answers the stored record; the
  // invoice's PDF is made once; the copies a user opens are named by id and media type.
  const std::string upload_id = upload["id"];
  const std::string acceptance_id = acceptance["id"];
  const fs::path saved = folder.path() / "Abnahme.pdf";
  // The order matters at both ends: the repeated generation comes first, while the logo and the
  // terms are still set, and the settings are emptied only just before the last request asks for
  // the logo.
  const HarnessRun fourth = run({
      acceptance_request,
      request("issued_document_pdf", {{"id", invoice}}),
      request("issued_document_pdf", {{"id", invoice}}),
      request("list_case_documents", {{"jobId", job}, {"includeArchived", false}}),
      request("open_case_document", {{"id", acceptance_id}}),
      request("open_case_document", {{"id", upload_id}}),
      request("set_case_document_archived", {{"opId", "0190f7a1-0000-7000-8000-0000000000a1"}, {"id", upload_id}, {"version", 1}, {"archived", true}}),
      request("list_case_documents", {{"jobId", job}, {"includeArchived", false}}),
      dialog(saved.string()),
      request("save_case_document", {{"id", acceptance_id}}),
      request("update_document_settings", {{"opId", "0190f7a1-0000-7000-8000-0000000005e2"}, {"expectedVersion", 1}, {"settings", Json::object()}}),
      request("stored_image", {{"sha256", logo_sha}}),
  });
  ASSERT_EQ(fourth.answers.size(), 12U);
  EXPECT_EQ(fourth.answers[0], third.answers[8]) << "the same record and assets give the same bytes";
  const Json pdf = ok(fourth, 1);
  EXPECT_EQ(pdf["kind"], "invoice");
  EXPECT_EQ(pdf["title"], "Rechnung " + number);
  EXPECT_EQ(pdf["file_name"], "Rechnung_" + number + "_2025-02-03.pdf");
  EXPECT_EQ(pdf["issued_document_id"], invoice);
  // The draft named a customer but no job, so the invoice's PDF has none either.
  EXPECT_EQ(pdf["job_id"], nullptr);
  EXPECT_EQ(fourth.answers[2], fourth.answers[1]);
  // Newest first; the invoice belongs to no job and stays out of the job's list.
  EXPECT_EQ(ok(fourth, 3), (Json::array({acceptance, upload})));

  const std::vector<std::string> opened = reported(fourth, "open ");
  const fs::path pdf_copy = copies() / (acceptance_id + ".pdf");
  const fs::path image_copy = copies() / (upload_id + ".jpg");
  // Only the two open requests report an opening, in the order sent; making the invoice's PDF or
  // saving a copy does not.
  EXPECT_EQ(opened, (std::vector<std::string>{pdf_copy.string(), image_copy.string()}));
  EXPECT_EQ(file_text(image_copy), scan);
  EXPECT_TRUE(file_text(pdf_copy).starts_with("%PDF-"));

  EXPECT_EQ(ok(fourth, 6)["version"], 2);
  // Archiving raised the upload's version from 1 to 2 and took it out of the list that leaves
  // archived documents out.
  EXPECT_EQ(ok(fourth, 7), (Json::array({acceptance})));
  EXPECT_EQ(ok(fourth, 9), saved.string());
  EXPECT_EQ(file_text(saved), file_text(pdf_copy));
  const std::vector<std::string> dialogs_of_fourth = reported(fourth, "dialog ");
  ASSERT_EQ(dialogs_of_fourth.size(), 1U);
  // The dialog proposes the document's own file name, but the file is written to the path that was
  // chosen, here Abnahme.pdf, and that path is the answer.
  EXPECT_EQ(dialogs_of_fourth[0],
            R"({"kind":"save","multiple":false,"title":null,"filters":[],"proposed_name":")" + acceptance_name + R"("})");
  // Empty settings replace the stored ones instead of being merged into them, so this save also
  // drops the logo, which the next answer shows.
  EXPECT_EQ(fourth.answers[10], R"({"ok":2})");
  EXPECT_EQ(error(fourth, 11), not_found("image")) << "a logo no longer configured is not served";
}

}  // namespace
}  // namespace korvanta::desktop::harness
