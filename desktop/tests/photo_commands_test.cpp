// The photo commands through the real dispatcher table, on a database and its file store in a
// folder of the test's own: the list and its order, the binary answers, details and archive
// state, and the errors of each.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/identifier.hpp"
#include "core/photos.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/files/photo_files.hpp"
#include "store/images/decode.hpp"
#include "store/images/encode_jpeg.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {
namespace {

namespace fs = std::filesystem;

std::string op() { return uuid_string(new_id()); }

// A JPEG of the given sides, one colour.
std::string jpeg(std::uint32_t width, std::uint32_t height) {
  store::images::Image image{width, height, store::images::PixelLayout::rgb, {}};
  image.pixels.assign(std::size_t{width} * height * 3, 200);
  return store::images::encode_jpeg(image, 90).value();
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class PhotoCommands : public CommandTest {
 protected:
  void SetUp() override {
    open_state();
    ASSERT_TRUE(call_text("initialize_workspace", R"({"input":["Dellen-Werkstatt","PC","Ina"]})").starts_with("ok "));
    const Json customer = ok("create_customer", {{"opId", op()},
                                                 {"data", {{"kind", "individual"}, {"last_name", "M"}, {"country_code", "DE"}}}});
    job = ok("create_job", {{"opId", op()}, {"data", {{"customer_id", customer["id"]}}}})["id"];
  }

  // Photos registered as an import registers them: stored, then each in its own transaction,
  // all under one operation context.
  Json add_photos(const std::vector<std::pair<std::string, std::string>>& files) {
    auto guard = state_->lock_store();
    auto context = store::operation_context(guard.store());
    EXPECT_TRUE(context);
    Json added = Json::array();
    for (const auto& [name, bytes] : files) {
      auto stored = store::store_photo_bytes(*guard.store().files_root, bytes);
      EXPECT_TRUE(stored) << stored.error().message();
      auto photo = store::write_transaction(guard.store(), [&](store::Transaction& tx) {
        return core::attachment_register_photo(tx, *context, new_id(), *parse_identifier(job), name, *stored,
                                               {store::Panel::motorhaube, std::nullopt});
      });
      EXPECT_TRUE(photo) << photo.error().message();
      added_texts.push_back(store::record_text(*photo));
      added.push_back(parsed(added_texts.back()));
    }
    return added;
  }

  // The answer's bytes, or "" after failing the test.
  std::string bytes_of(std::string_view name, const Json& args) {
    Answer answer = Rejection::text("no answer");
    bool answered = false;
    Dispatcher dispatcher(state_.get(), app_, pool_);
    dispatcher.dispatch(name, Body(args), [&](Answer a) {
      answer = std::move(a);
      answered = true;
    });
    EXPECT_TRUE(answered);
    const auto* bytes = std::get_if<BytesAnswer>(&answer);
    EXPECT_NE(bytes, nullptr) << shown(answer);
    return bytes != nullptr ? text_of(bytes->bytes) : std::string();
  }

  fs::path stored_path(const Json& photo) {
    const std::string sha = photo["sha256"];
    return dir_.path() / "attachments" / sha.substr(0, 2) / sha;
  }

  std::string job;
  // The record texts add_photos made, in order.
  std::vector<std::string> added_texts;
};

TEST_F(PhotoCommands, TheListKeepsTheOrderOfAdditionAndLeavesArchivedPhotosOutUnlessAsked) {
  const std::string bytes = jpeg(8, 6);
  const Json added = add_photos({{"b.jpg", bytes}, {"a.jpg", bytes}, {"c.jpg", jpeg(4, 4)}});
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0]["created_at"], added[2]["created_at"]) << "one import, one instant";
  EXPECT_EQ(added[0]["sha256"], added[1]["sha256"]) << "the same picture twice shares its file";

  const Json all = ok("list_photos", {{"jobId", job}, {"includeArchived", false}});
  EXPECT_EQ(all, added) << "by id among one instant: the order of addition";
  EXPECT_EQ(call("list_photos", {{"jobId", job}, {"includeArchived", false}}),
            fmt::format("ok [{}]", fmt::join(added_texts, ",")))
      << "each element is the record text, keys in field order";

  ok("set_photo_archived", {{"opId", op()}, {"id", added[1]["id"]}, {"version", 1}, {"archived", true}});
  const Json active = ok("list_photos", {{"jobId", job}, {"includeArchived", false}});
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(active[0]["id"], added[0]["id"]);
  EXPECT_EQ(active[1]["id"], added[2]["id"]);
  const Json with_archived = ok("list_photos", {{"jobId", job}, {"includeArchived", true}});
  ASSERT_EQ(with_archived.size(), 3u);
  EXPECT_EQ(with_archived[1]["id"], added[1]["id"]);

  EXPECT_EQ(call("list_photos", {{"jobId", op()}, {"includeArchived", true}}), "ok []");
  EXPECT_EQ(call("list_photos", {{"jobId", "abc"}, {"includeArchived", true}}),
            error_of("validation", "invalid_id", "invalid id abc"));
  EXPECT_EQ(call("list_photos", {{"jobId", job}, {"includeArchived", 1}}),
            bad_arg("includeArchived", "list_photos", "invalid type: integer `1`, expected a boolean"));
}

TEST_F(PhotoCommands, ImagesAndThumbnailsAreAnsweredAsBytes) {
  const std::string bytes = jpeg(300, 150);
  const Json photo = add_photos({{"a.jpg", bytes}})[0];
  EXPECT_EQ(bytes_of("photo_image", {{"id", photo["id"]}}), bytes);

  // The side is clamped to 64 ..= 2048 and each size is cached under its own name.
  struct Case {
    std::uint32_t size;
    std::uint32_t width, height, cached;
  };
  for (const Case& c : {Case{0, 64, 32, 64}, Case{100, 100, 50, 100}, Case{10'000, 2048, 1024, 2048}}) {
    const std::string thumbnail = bytes_of("photo_thumbnail", {{"id", photo["id"]}, {"size", c.size}});
    auto header = store::images::read_image_header(thumbnail);
    ASSERT_TRUE(header) << c.size;
    EXPECT_EQ(header->type, store::images::MediaType::jpeg);
    EXPECT_EQ(header->stored.width, c.width) << c.size;
    EXPECT_EQ(header->stored.height, c.height) << c.size;
    EXPECT_TRUE(fs::exists(dir_.path() / "thumbnails" / fmt::format("{}-{}.jpg", std::string(photo["sha256"]), c.cached)));
  }
  EXPECT_EQ(call("photo_thumbnail", {{"id", photo["id"]}, {"size", -1}}),
            bad_arg("size", "photo_thumbnail", "invalid value: integer `-1`, expected u32"));

  // An archived photo is served like any other.
  ok("set_photo_archived", {{"opId", op()}, {"id", photo["id"]}, {"version", 1}, {"archived", true}});
  EXPECT_EQ(bytes_of("photo_image", {{"id", photo["id"]}}), bytes);
}

TEST_F(PhotoCommands, AMissingPhotoOrADamagedFileIsTheAnswer) {
  const Json photos = add_photos({{"a.jpg", jpeg(8, 8)}, {"b.jpg", jpeg(9, 9)}});
  const std::string nobody = op();
  for (std::string_view command : {"photo_image", "photo_thumbnail"}) {
    EXPECT_EQ(call(command, {{"id", nobody}, {"size", 64}}),
              error_of("not_found", "attachment", fmt::format("attachment {} not found", nobody)))
        << command;
  }
  std::ofstream(stored_path(photos[0]), std::ios::binary | std::ios::trunc) << "altered";
  fs::remove(stored_path(photos[1]));
  for (std::string_view command : {"photo_image", "photo_thumbnail"}) {
    EXPECT_EQ(call(command, {{"id", photos[0]["id"]}, {"size", 64}}),
              error_of("rule", "attachment_corrupt", "business rule violated: attachment_corrupt"))
        << command;
    EXPECT_EQ(call(command, {{"id", photos[1]["id"]}, {"size", 64}}),
              error_of("rule", "attachment_file_missing", "business rule violated: attachment_file_missing"))
        << command;
  }
}

TEST_F(PhotoCommands, DetailsAndArchiveStateChangeByVersionAndKeepTheRest) {
  const Json photo = add_photos({{"a.jpg", jpeg(8, 8)}})[0];
  const Json id = photo["id"];

  const std::string first_op = op();
  const Json updated = ok("update_photo", {{"opId", first_op}, {"id", id}, {"version", 1},
                                           {"details", {{"caption", " Delle "}, {"extra", 1}}}});
  EXPECT_EQ(updated["panel"], nullptr) << "a missing panel clears it";
  EXPECT_EQ(updated["caption"], "Delle");
  EXPECT_EQ(updated["version"], 2);
  // The same operation again answers the record it first wrote.
  EXPECT_EQ(ok("update_photo", {{"opId", first_op}, {"id", id}, {"version", 1},
                                {"details", {{"caption", " Delle "}, {"extra", 1}}}}),
            updated);

  const Json as_array = ok("update_photo", {{"opId", op()}, {"id", id}, {"version", 2},
                                            {"details", Json::array({"tuer_vl", "Delle"})}});
  EXPECT_EQ(as_array["panel"], "tuer_vl");
  const Json archived = ok("set_photo_archived", {{"opId", op()}, {"id", id}, {"version", 3}, {"archived", true}});
  EXPECT_EQ(archived["panel"], "tuer_vl") << "archiving keeps panel and caption";
  EXPECT_EQ(archived["caption"], "Delle");
  EXPECT_NE(archived["archived_at"], nullptr);
  const Json cleared = ok("update_photo", {{"opId", op()}, {"id", id}, {"version", 4}, {"details", Json::object()}});
  EXPECT_EQ(cleared["panel"], nullptr);
  EXPECT_EQ(cleared["caption"], nullptr);
  EXPECT_EQ(cleared["archived_at"], archived["archived_at"]) << "an update keeps the archive state";

  EXPECT_EQ(call("update_photo", {{"opId", op()}, {"id", id}, {"version", 4}, {"details", Json::object()}}),
            error_of("conflict", "attachment",
                     fmt::format("attachment {} was modified concurrently (expected version 4, current version 5)",
                                 std::string(id))));
  EXPECT_EQ(call("update_photo", {{"opId", op()}, {"id", id}, {"version", 5},
                                  {"details", {{"caption", std::string(501, 'x')}}}}),
            error_of("validation", "validation_failed", "validation failed: caption: too_long",
                     R"([{"code":"too_long","field":"caption"}])"));
  EXPECT_EQ(call("update_photo", {{"opId", first_op}, {"id", id}, {"version", 5}, {"details", Json::object()}}),
            error_of("rule", "idempotency_mismatch",
                     fmt::format("operation {} was already applied with a different request", first_op)));
  EXPECT_EQ(call("update_photo", {{"opId", "x"}, {"id", "y"}, {"version", 5}, {"details", Json::object()}}),
            error_of("validation", "invalid_id", "invalid id x"));
  const std::string nobody = op();
  EXPECT_EQ(call("set_photo_archived", {{"opId", op()}, {"id", nobody}, {"version", 1}, {"archived", false}}),
            error_of("not_found", "attachment", fmt::format("attachment {} not found", nobody)));

  for (const Json& details : {Json{{"panel", "TUER_VL"}}, Json::array({"tuer_vl"}), Json{{"caption", 5}}}) {
    EXPECT_TRUE(call("update_photo", {{"opId", op()}, {"id", id}, {"version", 5}, {"details", details}})
                    .starts_with(R"(error "invalid args `details` for command `update_photo`)"))
        << details.dump();
  }
}

}  // namespace
}  // namespace korvanta::desktop
