// The files a user saves through a save dialog (a photo, a case document, the statistics report,
// the export of all data) through the built harness binary: only the chosen file is written,
// nothing beside it is touched or left behind, and a target that is no regular file (a FIFO, a
// folder) is refused with "write_failed" within the run's deadline instead of blocking the command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "desktop/updater/tests/update_server.hpp"
#include "store/images/encode_jpeg.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;
using testing::dialog;
using testing::HarnessRun;
using testing::line_value;
using testing::request;
using testing::TempFolder;
using updater::testing::read_file;
using updater::testing::write_file;

constexpr std::chrono::seconds kDeadline{60};

Json write_failed(const std::string& message) {
  return Json{{"error", {{"code", "write_failed"}, {"fields", Json::array()}, {"kind", "io"}, {"message", message}}}};
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

// A workshop with a job, one photo and one case document; the report's fonts go to a cache
// folder of the test's own.
class SavedCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    fs::create_directories(picks());
    const fs::path picture = folder.path() / "Haube.jpg";
    store::images::Image image{64, 48, store::images::PixelLayout::rgb, {}};
    image.pixels.assign(64 * 48 * 3, 90);
    write_file(picture, store::images::encode_jpeg(image, 90).value());

    const HarnessRun first = run({
        request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
        request("create_customer", {{"opId", "0190f7a1-0000-7000-8000-00000000c001"},
                                    {"data", {{"kind", "individual"}, {"last_name", "Ober"}, {"country_code", "DE"}}}}),
        request("update_invoicing_config",
                {{"opId", "0190f7a1-0000-7000-8000-0000000001c1"},
                 {"config", parse_json(
                                R"({"issuer":{"name":"Dellen GmbH","street":"Weg 1","postal_code":"80331","city":"München",)"
                                R"("country_code":"DE","tax_number":"143/123/12345"},)"
                                R"("tax_codes":[{"code":"S19","label":"USt 19 %","rate_percent":"19","treatment":"taxable"}],)"
                                R"("tax_rounding":"per_line","invoice_series":{"series":"invoice","prefix":"RE-","width":5,)"
                                R"("yearly_reset":true},"cancellation_series":["cancellation","ST-",5,true],"payment_terms_days":14})")
                                .value()}}),
    });
    ASSERT_EQ(first.answers.size(), 3u);
    const std::string customer = line_value(first.answers[1])["ok"]["id"];
    const HarnessRun second = run({request(
        "create_job", {{"opId", "0190f7a1-0000-7000-8000-00000000a001"}, {"data", {{"customer_id", customer}}}})});
    ASSERT_EQ(second.answers.size(), 1u);
    const std::string job = line_value(second.answers[0])["ok"]["id"];
    const HarnessRun third = run({
        dialog(Json::array({picture.string()})),
        request("import_photos", {{"jobId", job}}),
        dialog(picture.string()),
        request("upload_case_document", {{"jobId", job}}),
    });
    ASSERT_EQ(third.answers.size(), 4u);
    photo = line_value(third.answers[1])["ok"]["added"].at(0)["id"];
    document = line_value(third.answers[3])["ok"]["id"];
  }
  void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

  HarnessRun run(const std::vector<Json>& requests) {
    return testing::run_requests_within(folder.path(), requests, kDeadline);
  }

  // The folder the save dialogs answer with.
  fs::path picks() const { return folder.path() / "gewaehlt"; }

  TempFolder folder;
  TempFolder cache;
  std::string photo;
  std::string document;
};

TEST_F(SavedCopies, ATargetThatIsNoRegularFileIsRefusedByEverySaveCommand) {
  const fs::path fifo = picks() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<Json> saves = {
      request("save_photo", {{"id", photo}}),
      request("save_case_document", {{"id", document}}),
      request("statistics_report", {{"from", "2025-01-01"}, {"to", "2025-01-31"}}),
      request("export_all_data", Json::object()),
  };
  struct Target {
    fs::path path;
    std::string error;
  };
  const std::vector<Target> targets = {{fifo, "not a regular file"}, {"/dev/null", "not a regular file"}};
  std::vector<Json> requests;
  for (const auto& target : targets) {
    for (const auto& save : saves) {
      requests.push_back(dialog(target.path.string()));
      requests.push_back(save);
    }
  }
  const HarnessRun r = run(requests);
  ASSERT_EQ(r.answers.size(), requests.size());
  for (std::size_t t = 0; t < targets.size(); ++t) {
    for (std::size_t s = 0; s < saves.size(); ++s) {
      const std::size_t answer = 2 * (t * saves.size() + s) + 1;
      EXPECT_EQ(line_value(r.answers[answer]), write_failed(targets[t].error))
          << targets[t].path << " " << saves[s]["command"];
    }
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(names_in(picks()), std::vector<std::string>{"pipe"});
  EXPECT_TRUE(testing::reported(r, "open ").empty()) << "a report that was not written is not opened";
}

// Saving to a file that exists replaces its content; a folder in the way or a folder that does not
// exist fails with the system's text, and none of them touches or leaves a file beside the target.
TEST_F(SavedCopies, TheExportWritesOnlyTheChosenFile) {
  write_file(picks() / "daten.partial", "a file of the user's own");
  write_file(picks() / "alt.json", "an earlier and much longer file than nothing");
  fs::create_directory(picks() / "ordner.json");
  struct Case {
    fs::path target;
    std::string error;  // empty: written
  };
  const std::vector<Case> cases = {
      {picks() / "daten.json", ""},
      {picks() / "alt.json", ""},
      {picks() / "ordner.json", "Is a directory"},
      {picks() / "fehlt" / "daten.json", "No such file or directory"},
  };
  std::vector<Json> requests;
  for (const auto& c : cases) {
    requests.push_back(dialog(c.target.string()));
    requests.push_back(request("export_all_data", Json::object()));
  }
  const HarnessRun r = run(requests);
  ASSERT_EQ(r.answers.size(), requests.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Json answer = line_value(r.answers[2 * i + 1]);
    if (cases[i].error.empty()) {
      EXPECT_EQ(answer, (Json{{"ok", cases[i].target.string()}}));
      const Json data = line_value(read_file(cases[i].target));
      EXPECT_EQ(data["format"], "korvanta-export") << cases[i].target;
      EXPECT_EQ(data["tables"]["organization"][0]["name"], "Dellen-Werkstatt");
    } else {
      EXPECT_EQ(answer, write_failed(cases[i].error)) << cases[i].target;
    }
  }
  EXPECT_EQ(read_file(picks() / "daten.partial"), "a file of the user's own");
  EXPECT_TRUE(fs::is_empty(picks() / "ordner.json"));
  EXPECT_EQ(names_in(picks()), (std::vector<std::string>{"alt.json", "daten.json", "daten.partial", "ordner.json"}));
}

}  // namespace
}  // namespace korvanta::desktop::harness
