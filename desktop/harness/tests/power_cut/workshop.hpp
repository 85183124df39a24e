// A small workshop made through the harness for the power-cut tests: a workspace with a customer,
// a job and, when asked, one photo of it, in `folder`/data; and backups of it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/json_value.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "store/images/encode_jpeg.hpp"
#include "store/images/image.hpp"

namespace korvanta::desktop::harness::power_cut {

struct Workshop {
  std::string customer;
  std::string job;
  std::string photo_sha256;  // empty without a photo
};

// The harness's answers over `folder`/data; its request and answer files are removed again, so
// that only the data folder stays in `folder`.
inline std::vector<Json> run_plain(const std::filesystem::path& folder, const std::vector<Json>& requests) {
  auto answers = testing::run_requests(folder, requests);
  for (const char* name : {"requests.txt", "answers.txt"}) std::filesystem::remove(folder / name);
  return answers;
}

inline std::string add_customer(const std::filesystem::path& folder, std::string_view last_name) {
  static int made = 0;
  const std::string number = std::to_string(++made);
  const std::string op = "0190f7a1-0000-7000-8000-" + std::string(12 - number.size(), '0') + number;
  const auto answers = run_plain(
      folder, {testing::request("create_customer", {{"opId", op},
                                                    {"data", {{"kind", "individual"}, {"last_name", last_name},
                                                              {"country_code", "DE"}}}})});
  EXPECT_TRUE(answers.at(0).contains("ok")) << answers.at(0);
  return answers.at(0)["ok"].value("id", "");
}

// With `photos`, a JPEG is made there and imported for the job.
inline Workshop make_workshop(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& photos,
                              std::string_view last_name) {
  Workshop made;
  const auto started = run_plain(
      folder, {testing::request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}})});
  EXPECT_TRUE(started.at(0).contains("ok")) << started.at(0);
  made.customer = add_customer(folder, last_name);
  const auto job = run_plain(folder, {testing::request("create_job", {{"opId", "0190f7a1-0000-7000-8000-00000000a001"},
                                                                      {"data", {{"customer_id", made.customer}}}})});
  made.job = job.at(0)["ok"].value("id", "");
  if (!photos) return made;
  store::images::Image image{64, 48, store::images::PixelLayout::rgb, {}};
  image.pixels.assign(64 * 48 * 3, 90);
  const std::filesystem::path picture = *photos / "Haube.jpg";
  std::filesystem::create_directories(*photos);
  std::ofstream(picture, std::ios::binary) << store::images::encode_jpeg(image, 90).value();
  const auto imported =
      run_plain(folder, {testing::dialog(picture.string()), testing::request("import_photos", {{"jobId", made.job}})});
  const Json added = imported.at(1)["ok"]["added"];
  EXPECT_EQ(added.size(), 1u) << imported.at(1);
  if (added.size() == 1) made.photo_sha256 = added[0].value("sha256", "");
  return made;
}

// A backup of `folder`/data into `parent`: the backup folder.
inline std::filesystem::path backup_of(const std::filesystem::path& folder, const std::filesystem::path& parent) {
  const auto answers =
      run_plain(folder, {testing::dialog(parent.string()), testing::request("create_backup", Json::object())});
  EXPECT_TRUE(answers.at(1).contains("ok")) << answers.at(1);
  return answers.at(1)["ok"].value("directory", "");
}

}  // namespace korvanta::desktop::harness::power_cut
