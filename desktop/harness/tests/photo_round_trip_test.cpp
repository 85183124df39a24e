// The photo commands through the built harness binary, the dialogs answered from its queue: an
// import, the list, a thumbnail and a saved copy, then a second run that reads them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "desktop/harness/protocol.hpp"
#include "desktop/harness/tests/harness_run.hpp"
#include "store/images/decode.hpp"
#include "store/images/encode_jpeg.hpp"

namespace korvanta::desktop::harness {
namespace {

namespace fs = std::filesystem;
using testing::dialog;
using testing::request;
using testing::TempFolder;

// Each call is a run of its own on the same folder, so a later run has only what earlier ones left
// on the disk. The requests are all handed over up front, so an id from an answer can only be used
// in the next run.
std::vector<Json> run(const TempFolder& folder, const std::vector<Json>& requests) {
  return testing::run_requests(folder.path(), requests);
}

// Binary, so the bytes compare exactly. A file that can't be opened gives an empty string, which
// then fails the comparison.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The bytes of a {"bytes": BASE64} answer.
std::string answer_bytes(const Json& answer) {
  auto bytes = decode_base64(answer.value("bytes", ""));
  // EXPECT, as ASSERT can't be used in a function that returns a value; the caller goes on with an
  // empty string. The dump is cut so that a whole picture doesn't fill the log.
  EXPECT_TRUE(bytes) << answer.dump().substr(0, 200);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(PhotoRoundTrip, ImportListThumbnailAndSaveThroughTheDialogQueue) {
  TempFolder folder;
  store::images::Image image{400, 300, store::images::PixelLayout::rgb, {}};
  // Three bytes a pixel with no padding between rows: 360,000 bytes, all 90, an even grey.
  image.pixels.assign(400 * 300 * 3, 90);
  const std::string picture = store::images::encode_jpeg(image, 90).value();
  const fs::path chosen = folder.path() / "Fotos" / "Haube links.jpg";
  fs::create_directories(chosen.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // harness reads it.
  std::ofstream(chosen, std::ios::binary) << picture;

  auto first = run(folder, {
                               request("initialize_workspace", {{"input", {"Dellen-Werkstatt", "PC", "Ina Ober"}}}),
                               request("create_customer", {{"opId", "0190f7a1-0000-7000-8000-00000000c001"},
                                                           {"data", {{"kind", "individual"}, {"last_name", "Ober"},
                                                                     {"country_code", "DE"}}}}),
                           });
  const std::string customer = first[1]["ok"]["id"];
  auto second = run(folder, {request("create_job", {{"opId", "0190f7a1-0000-7000-8000-00000000a001"},
                                                    {"data", {{"customer_id", customer}}}})});
  const std::string job = second[0]["ok"]["id"];

  const fs::path copy = folder.path() / "Kopie.jpg";
  // A dialog line takes an answer of its own, so the imports answer at 1 and 3. The null choice
  // adds nothing and is no error. The second dialog names one file twice, as a URI with an
  // unescaped space and as a plain path, and both become photos.
  auto third = run(folder, {
                               dialog(nullptr),
                               request("import_photos", {{"jobId", job}}),
                               dialog(Json::array({"file://" + chosen.string(), chosen.string()})),
                               request("import_photos", {{"jobId", job}, {"panel", "motorhaube"}}),
                               request("list_photos", {{"jobId", job}, {"includeArchived", false}}),
                           });
  ASSERT_EQ(third.size(), 5U);
  EXPECT_EQ(third[0], (Json{{"ok", nullptr}}));
  EXPECT_EQ(third[1], parse_json(R"({"ok":{"added":[],"rejected":[]}})").value());
  const Json added = third[3]["ok"]["added"];
  ASSERT_EQ(added.size(), 2U) << third[3].dump();
  EXPECT_EQ(added[0]["original_name"], "Haube links.jpg");
  EXPECT_EQ(added[0]["panel"], "motorhaube");
  EXPECT_EQ(added[0]["size_bytes"], picture.size());
  EXPECT_EQ(third[4]["ok"], added);
  const std::string sha = added[0]["sha256"];
  // The folder is the first two characters of the hash: "3f..." lies in attachments/3f/.
  EXPECT_TRUE(fs::exists(folder.path() / "data" / "attachments" / sha.substr(0, 2) / sha));

  // A later run reads what the first stored.
  auto fourth = run(folder, {
                                request("photo_thumbnail", {{"id", added[0]["id"]}, {"size", 0}}),
                                request("photo_image", {{"id", added[1]["id"]}}),
                                dialog("file://" + copy.string()),
                                request("save_photo", {{"id", added[0]["id"]}}),
                            });
  ASSERT_EQ(fourth.size(), 4U);
  auto thumbnail = store::images::read_image_header(answer_bytes(fourth[0]));
  ASSERT_TRUE(thumbnail) << fourth[0].dump().substr(0, 200);
  // Size 0 still gives a picture: the long side is 64, and 300 * 64 / 400 = 48 keeps the
  // proportions.
  EXPECT_EQ(thumbnail->stored.width, 64U);
  EXPECT_EQ(thumbnail->stored.height, 48U);
  EXPECT_EQ(answer_bytes(fourth[1]), picture);
  // The dialog gave a URI, the answer names the plain path.
  EXPECT_EQ(fourth[3], (Json{{"ok", copy.string()}}));
  EXPECT_EQ(file_text(copy), picture);
}

}  // namespace
}  // namespace korvanta::desktop::harness
