// What is put in the place of a stored photo and a stored case document, through the built harness
// binary: a FIFO, a link to /dev/zero and a sparse file of 2 GB. Every command that reads the file
// store answers its error at once, within the run's deadline and with the harness's memory far below
// what such a file would take; a restore writes the backup's copies over them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/protocol.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "store/images/encode_jpeg.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;
using testing::dialog;
using testing::HarnessRun;
using testing::line_value;
using testing::request;
using testing::TempFolder;

// Far beyond what any of these commands needs, far below it for a hang.
constexpr std::chrono::seconds kDeadline{60};
// The harness's own peak, photo report and restore included, is some tens of MiB; reading the
// 2 GB file or /dev/zero would take gigabytes.
constexpr long kPeakMemoryKb = 512 * 1024;

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void write_file(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string photo_jpeg() {
  store::images::Image image{400, 300, store::images::PixelLayout::rgb, {}};
  image.pixels.assign(400 * 300 * 3, 90);
  return store::images::encode_jpeg(image, 90).value();
}

const Json kInvoicingConfig = parse_json(
    R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München","country_code":"DE","vat_id":"DE123456789"},)"
    R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19","treatment":"taxable"}],)"
    R"("tax_rounding":"per_line","invoice_series":{"series":"invoice","prefix":"RE-","width":4,"yearly_reset":true},)"
    R"("cancellation_series":["cancellation","ST-",4,true],"payment_terms_days":14})")
                                  .value();

struct Planted {
  std::string name;
  std::function<void(const fs::path&)> plant;
  Json error;  // what every read of the planted file answers
};

Json internal_error(std::string_view message) {
  return Json{{"code", "internal"}, {"fields", Json::array()}, {"kind", "internal"}, {"message", message}};
}
Json rule_error(std::string_view code) {
  return Json{{"code", code}, {"fields", Json::array()}, {"kind", "rule"},
              {"message", fmt::format("business rule violated: {}", code)}};
}

// A workshop with a job, one photo and one uploaded PDF, and a backup of all of it.
class PlantedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    const fs::path picture = folder.path() / "Haube.jpg";
    write_file(picture, photo);
    const fs::path scan = folder.path() / "Gutachten.pdf";
    write_file(scan, pdf);
    const HarnessRun first = run({
        request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
        request("create_customer", {{"opId", "0190f7a1-0000-7000-8000-00000000c001"},
                                    {"data", {{"kind", "individual"}, {"last_name", "Ober"}, {"country_code", "DE"}}}}),
        request("update_invoicing_config", {{"opId", "0190f7a1-0000-7000-8000-0000000001c1"}, {"config", kInvoicingConfig}}),
    });
    const std::string customer = ok(first, 1)["id"];
    ASSERT_EQ(first.answers.at(2), R"({"ok":1})");
    const HarnessRun second = run({request(
        "create_job", {{"opId", "0190f7a1-0000-7000-8000-00000000a001"}, {"data", {{"customer_id", customer}}}})});
    job = ok(second, 0)["id"];
    const HarnessRun third = run({
        dialog(picture.string()),
        request("import_photos", {{"jobId", job}}),
        dialog(scan.string()),
        request("upload_case_document", {{"jobId", job}}),
        dialog((folder.path() / "sicherung").string()),
        request("create_backup", Json::object()),
    });
    const Json added = ok(third, 1)["added"];
    ASSERT_EQ(added.size(), 1u) << third.answers[1];
    photo_id = added[0]["id"];
    photo_sha = added[0]["sha256"];
    const Json document = ok(third, 3);
    document_id = document["id"];
    document_sha = document["sha256"];
    backup = ok(third, 5)["directory"].get<std::string>();
  }
  void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

  HarnessRun run(const std::vector<Json>& requests) {
    return testing::run_requests_within(folder.path(), requests, kDeadline);
  }
  static Json ok(const HarnessRun& r, std::size_t i) {
    const Json answer = line_value(r.answers.at(i));
    EXPECT_TRUE(answer.contains("ok")) << i << ": " << r.answers.at(i);
    return answer.value("ok", Json());
  }
  static Json error(const HarnessRun& r, std::size_t i) { return line_value(r.answers.at(i)).value("error", Json()); }

  fs::path stored(const std::string& sha) const { return folder.path() / "data" / "attachments" / sha.substr(0, 2) / sha; }

  TempFolder folder;
  TempFolder cache;
  const std::string photo = photo_jpeg();
  const std::string pdf = "%PDF-1.4\n1 0 obj <<>> endobj\n%%EOF\n";
  std::string job, photo_id, photo_sha, document_id, document_sha;
  fs::path backup;
};

TEST_F(PlantedFiles, EveryReadAnswersAtOnceAndARestoreReplacesThem) {
  const std::string not_regular = "storage error: read attachment: not a regular file";
  const Planted cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, internal_error(not_regular)},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, internal_error(not_regular)},
      {"a sparse file of 2 GB",
       [](const fs::path& p) {
         write_file(p, "%");
         fs::resize_file(p, 2'000'000'000);
       },
       rule_error("attachment_corrupt")},
  };
  const std::string first_listed = std::min(photo_sha, document_sha);
  for (const Planted& c : cases) {
    for (const std::string& sha : {photo_sha, document_sha}) {
      fs::remove(stored(sha));
      c.plant(stored(sha));
    }
    // The photo and the document are read before their save dialogs, so none is queued for them.
    const HarnessRun r = run({
        request("photo_thumbnail", {{"id", photo_id}, {"size", 64}}),
        request("photo_image", {{"id", photo_id}}),
        request("save_photo", {{"id", photo_id}}),
        request("generate_case_document",
                {{"opId", "0190f7a1-0000-7000-8000-00000000e001"}, {"jobId", job}, {"kind", "photo_report"},
                 {"options", Json::object()}}),
        request("open_case_document", {{"id", document_id}}),
        request("save_case_document", {{"id", document_id}}),
        dialog((folder.path() / "zweite-sicherung").string()),
        request("create_backup", Json::object()),
        dialog(backup.string()),
        request("choose_backup_for_restore", Json::object()),
        request("confirm_restore", Json::object()),
    });
    ASSERT_EQ(r.answers.size(), 11u) << c.name;
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u}) EXPECT_EQ(error(r, i), c.error) << c.name << ", answer " << i;
    EXPECT_EQ(error(r, 7), (Json{{"code", "backup_failed"}, {"fields", Json::array()}, {"kind", "backup"},
                                 {"message", fmt::format("backup error: photo {} cannot be backed up: {}", first_listed,
                                                         c.error["message"].get<std::string>())}}))
        << c.name;
    EXPECT_TRUE(ok(r, 10).contains("previous_database")) << c.name;
    EXPECT_LT(r.peak_memory_kb, kPeakMemoryKb) << c.name;

    // The restore found the store's copies unreadable and wrote the backup's in their place.
    EXPECT_EQ(file_text(stored(photo_sha)), photo) << c.name;
    EXPECT_EQ(file_text(stored(document_sha)), pdf) << c.name;
    const HarnessRun after = run({request("photo_image", {{"id", photo_id}})});
    const auto served = decode_base64(line_value(after.answers.at(0)).value("bytes", ""));
    ASSERT_TRUE(served) << c.name << ": " << after.answers.at(0).substr(0, 200);
    EXPECT_EQ(std::string(served->begin(), served->end()), photo) << c.name;
  }
}

}  // namespace
}  // namespace korvanta::desktop::harness
