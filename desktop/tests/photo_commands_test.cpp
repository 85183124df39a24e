// The photo commands through the real dispatcher table, on a database and its file store in a
// folder of the test's own: the list and its order, the binary answers, details and archive
// state, and the errors of each.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/identifier.hpp"
#include "core/photos.hpp"
#include "desktop/tests/test_support.hpp"
#include "store/files/photo_files.hpp"
#include "store/images/decode.hpp"
#include "store/images/encode_jpeg.hpp"
#include "store/records/record_json.hpp"
#include "store/transaction.hpp"
#include "store/workspace.hpp"

namespace korvanta::desktop {
namespace {

namespace fs = std::filesystem;

// A fresh id in text form. It serves as the opId of a write and also, where a test needs one, as a
// well-formed id that no row has.
std::string op() { return uuid_string(new_id()); }

// A JPEG of the given sides, one colour.
std::string jpeg(std::uint32_t width, std::uint32_t height) {
  // The same sides give the same bytes and so the same sha256; tests that need two separate stored
  // files must ask for different sides.
  store::images::Image image{width, height, store::images::PixelLayout::rgb, {}};
  // Three bytes for each pixel, as the rgb layout needs; width is widened first so that the
  // product is computed in size_t.
  image.pixels.assign(std::size_t{width} * height * 3, 200);
  return store::images::encode_jpeg(image, 90).value();
}

// Reads the file unaltered in binary mode. A file that cannot be opened gives an empty string, so
// a comparison with the expected bytes fails instead of throwing.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Each test starts with an open workspace holding one customer and one job without photos. Photos
// come in through add_photos, below the command layer, so that the commands under test meet rows
// they did not write themselves.
class PhotoCommands : public CommandTest {
 protected:
  // The job refers to the customer, so the customer has to be created first and its answered id
  // passed on.
  void SetUp() override {
    open_workspace();
    const Json customer = ok("create_customer", {{"opId", op()},
                                                 {"data", {{"kind", "individual"}, {"last_name", "M"}, {"country_code", "DE"}}}});
    job = ok("create_job", {{"opId", op()}, {"data", {{"customer_id", customer["id"]}}}})["id"];
  }

  // Photos registered as an import registers them: stored, then each in its own transaction,
  // all under one operation context.
  Json add_photos(const std::vector<std::pair<std::string, std::string>>& files) {
    // The guard holds the store for the whole loop and lets go on return, before the test
    // dispatches its next command.
    auto guard = state_->lock_store();
    // Taken once, outside the loop: this is what gives the photos of one call the same created_at.
    // A context for each file would make the order depend on time instead of on the ids.
    auto context = store::operation_context(guard.store());
    EXPECT_TRUE(context);
    Json added = Json::array();
    for (const auto& [name, bytes] : files) {
      // The bytes go to the file store before the transaction begins, because the registration
      // takes the result of storing them. Equal bytes under two names end in one file and two
      // rows.
      auto stored = store::store_photo_bytes(*guard.store().files_root, bytes);
      EXPECT_TRUE(stored) << stored.error().message();
      auto photo = store::write_transaction(guard.store(), [&](store::Transaction& tx) {
        // The panel is motorhaube and the caption is empty for each photo; the tests on details
        // start from these values.
        return core::attachment_register_photo(tx, *context, new_id(), *parse_identifier(job), name, *stored,
                                               {store::Panel::motorhaube, std::nullopt});
      });
      EXPECT_TRUE(photo) << photo.error().message();
      // The text is kept beside the parsed value so that a test can compare an answer byte for
      // byte, key order included.
      added_texts.push_back(store::record_text(*photo));
      added.push_back(parsed(added_texts.back()));
    }
    return added;
  }

  // The answer's bytes, or "" after failing the test.
  std::string bytes_of(std::string_view name, const Json& args) {
    // Starts as a rejection, so that a dispatch that never answers fails the checks below with a
    // readable text.
    Answer answer = Rejection::text("no answer");
    bool answered = false;
    Dispatcher dispatcher(state_.get(), app_, pool_);
    // The callback writes to locals by reference, so the answer has to arrive before this method
    // returns.
    dispatcher.dispatch(name, Body(args), [&](Answer a) {
      answer = std::move(a);
      answered = true;
    });
    EXPECT_TRUE(answered);
    // Null when the answer is of another kind. EXPECT_NE records the failure but does not leave
    // the method, hence the second test of the pointer in the return.
    const auto* bytes = std::get_if<BytesAnswer>(&answer);
    EXPECT_NE(bytes, nullptr) << shown(answer);
    return bytes != nullptr ? text_of(bytes->bytes) : std::string();
  }

  // The first two characters of the hash name the subfolder and the whole hash names the file: a
  // hash starting with "ab12" lies at attachments/ab/ab12...
  fs::path stored_path(const Json& photo) {
    const std::string sha = photo["sha256"];
    return dir_.path() / "attachments" / sha.substr(0, 2) / sha;
  }

  // The id of the job made in SetUp, which add_photos and the import helper read at each call. A
  // test may overwrite it to aim them at another job.
  std::string job;
  // The record texts add_photos made, in order.
  std::vector<std::string> added_texts;
};

TEST_F(PhotoCommands, TheListKeepsTheOrderOfAdditionAndLeavesArchivedPhotosOutUnlessAsked) {
  const std::string bytes = jpeg(8, 6);
  // The names are out of alphabetical order and the first two pictures are equal, so sorting by
  // name or merging equal files would show in the list.
  const Json added = add_photos({{"b.jpg", bytes}, {"a.jpg", bytes}, {"c.jpg", jpeg(4, 4)}});
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0]["created_at"], added[2]["created_at"]) << "one import, one instant";
  EXPECT_EQ(added[0]["sha256"], added[1]["sha256"]) << "the same picture twice shares its file";

  const Json all = ok("list_photos", {{"jobId", job}, {"includeArchived", false}});
  EXPECT_EQ(all, added) << "by id among one instant: the order of addition";
  // Compares the raw answer, where the check above compares parsed values: three texts t1, t2, t3
  // must come back as "ok [t1,t2,t3]".
  EXPECT_EQ(call("list_photos", {{"jobId", job}, {"includeArchived", false}}),
            fmt::format("ok [{}]", fmt::join(added_texts, ",")))
      << "each element is the record text, keys in field order";

  // A newly registered photo has version 1. The middle one is archived, so the first and the last
  // must close up in their old order.
  ok("set_photo_archived", {{"opId", op()}, {"id", added[1]["id"]}, {"version", 1}, {"archived", true}});
  const Json active = ok("list_photos", {{"jobId", job}, {"includeArchived", false}});
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(active[0]["id"], added[0]["id"]);
  EXPECT_EQ(active[1]["id"], added[2]["id"]);
  const Json with_archived = ok("list_photos", {{"jobId", job}, {"includeArchived", true}});
  ASSERT_EQ(with_archived.size(), 3u);
  // With archived photos included, the photo is back at its old place, not moved to the end.
  EXPECT_EQ(with_archived[1]["id"], added[1]["id"]);

  // An unknown but well-formed job id gives an empty list, not a not_found error; a malformed id
  // is refused.
  EXPECT_EQ(call("list_photos", {{"jobId", op()}, {"includeArchived", true}}), "ok []");
  EXPECT_EQ(call("list_photos", {{"jobId", "abc"}, {"includeArchived", true}}),
            error_of("validation", "invalid_id", "invalid id abc"));
  EXPECT_EQ(call("list_photos", {{"jobId", job}, {"includeArchived", 1}}),
            bad_arg("includeArchived", "list_photos", "invalid type: integer `1`, expected a boolean"));
}

TEST_F(PhotoCommands, ImagesAndThumbnailsAreAnsweredAsBytes) {
  // Twice as wide as high, so the expected height of each thumbnail is half its width.
  const std::string bytes = jpeg(300, 150);
  const Json photo = add_photos({{"a.jpg", bytes}})[0];
  EXPECT_EQ(bytes_of("photo_image", {{"id", photo["id"]}}), bytes);

  // The side is clamped to 64 ..= 2048 and each size is cached under its own name.
  struct Case {
    std::uint32_t size;
    std::uint32_t width, height, cached;
  };
  // Size 0 is raised to 64 and gives 64 x 32; 100 lies in the range and gives 100 x 50; 10000 is
  // lowered to 2048 and gives 2048 x 1024, which is larger than the 300 x 150 original, so small
  // pictures are scaled up.
  for (const Case& c : {Case{0, 64, 32, 64}, Case{100, 100, 50, 100}, Case{10'000, 2048, 1024, 2048}}) {
    const std::string thumbnail = bytes_of("photo_thumbnail", {{"id", photo["id"]}, {"size", c.size}});
    auto header = store::images::read_image_header(thumbnail);
    ASSERT_TRUE(header) << c.size;
    EXPECT_EQ(header->type, store::images::MediaType::jpeg);
    EXPECT_EQ(header->stored.width, c.width) << c.size;
    EXPECT_EQ(header->stored.height, c.height) << c.size;
    // The file name carries the clamped size, not the requested one: the request for 10000 leaves
    // a file ending in "-2048.jpg".
    EXPECT_TRUE(fs::exists(dir_.path() / "thumbnails" / fmt::format("{}-{}.jpg", std::string(photo["sha256"]), c.cached)));
  }
  // A negative size is not clamped to 64; it already fails as an argument, since the parameter is
  // unsigned.
  EXPECT_EQ(call("photo_thumbnail", {{"id", photo["id"]}, {"size", -1}}),
            bad_arg("size", "photo_thumbnail", "invalid value: integer `-1`, expected u32"));

  // An archived photo is served like any other.
  ok("set_photo_archived", {{"opId", op()}, {"id", photo["id"]}, {"version", 1}, {"archived", true}});
  EXPECT_EQ(bytes_of("photo_image", {{"id", photo["id"]}}), bytes);
}

TEST_F(PhotoCommands, AMissingPhotoOrADamagedFileIsTheAnswer) {
  // Different sides give two stored files. With equal pictures both rows would share one file, and
  // the two kinds of damage below could not be told apart.
  const Json photos = add_photos({{"a.jpg", jpeg(8, 8)}, {"b.jpg", jpeg(9, 9)}});
  const std::string nobody = op();
  for (std::string_view command : {"photo_image", "photo_thumbnail"}) {
    // photo_image gets a size too, which it does not need; the extra argument does not change its
    // answer, so one loop can cover both commands.
    EXPECT_EQ(call(command, {{"id", nobody}, {"size", 64}}),
              error_of("not_found", "attachment", fmt::format("attachment {} not found", nobody)))
        << command;
  }
  // The row stays as it was and only the content changes, so the file no longer matches the hash
  // it is named by.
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

  // Kept for two later calls: the identical request, which is answered from the first run, and a
  // different one, which is refused.
  const std::string first_op = op();
  // The caption comes back without its outer blanks and the unknown key "extra" is ignored. The
  // photo had the panel motorhaube, so leaving the panel out is a change, not a no-op.
  const Json updated = ok("update_photo", {{"opId", first_op}, {"id", id}, {"version", 1},
                                           {"details", {{"caption", " Delle "}, {"extra", 1}}}});
  EXPECT_EQ(updated["panel"], nullptr) << "a missing panel clears it";
  EXPECT_EQ(updated["caption"], "Delle");
  EXPECT_EQ(updated["version"], 2);
  // The same operation again answers the record it first wrote.
  EXPECT_EQ(ok("update_photo", {{"opId", first_op}, {"id", id}, {"version", 1},
                                {"details", {{"caption", " Delle "}, {"extra", 1}}}}),
            updated);

  // Details are also accepted as an array, by position: panel first, then caption. The replay
  // before did not raise the version, so 2 is still the current one.
  const Json as_array = ok("update_photo", {{"opId", op()}, {"id", id}, {"version", 2},
                                            {"details", Json::array({"tuer_vl", "Delle"})}});
  EXPECT_EQ(as_array["panel"], "tuer_vl");
  const Json archived = ok("set_photo_archived", {{"opId", op()}, {"id", id}, {"version", 3}, {"archived", true}});
  EXPECT_EQ(archived["panel"], "tuer_vl") << "archiving keeps panel and caption";
  EXPECT_EQ(archived["caption"], "Delle");
  EXPECT_NE(archived["archived_at"], nullptr);
  // An empty object clears both fields. Each successful write raised the version by one: 1 to 2,
  // to 3 with the array, to 4 by archiving and to 5 here.
  const Json cleared = ok("update_photo", {{"opId", op()}, {"id", id}, {"version", 4}, {"details", Json::object()}});
  EXPECT_EQ(cleared["panel"], nullptr);
  EXPECT_EQ(cleared["caption"], nullptr);
  EXPECT_EQ(cleared["archived_at"], archived["archived_at"]) << "an update keeps the archive state";

  // Version 4 was right for the call before and is stale now.
  EXPECT_EQ(call("update_photo", {{"opId", op()}, {"id", id}, {"version", 4}, {"details", Json::object()}}),
            error_of("conflict", "attachment",
                     fmt::format("attachment {} was modified concurrently (expected version 4, current version 5)",
                                 std::string(id))));
  // The version is the current one, so the length of the caption is the sole reason for the
  // refusal, and the version stays 5 for the calls that follow.
  EXPECT_EQ(call("update_photo", {{"opId", op()}, {"id", id}, {"version", 5},
                                  {"details", {{"caption", std::string(501, 'x')}}}}),
            error_of("validation", "validation_failed", "validation failed: caption: too_long",
                     R"([{"code":"too_long","field":"caption"}])"));
  // The first operation's id with other content: the version is current, yet the reused id is
  // refused.
  EXPECT_EQ(call("update_photo", {{"opId", first_op}, {"id", id}, {"version", 5}, {"details", Json::object()}}),
            error_of("rule", "idempotency_mismatch",
                     fmt::format("operation {} was already applied with a different request", first_op)));
  // Both ids are malformed; the error names opId, which is therefore checked first.
  EXPECT_EQ(call("update_photo", {{"opId", "x"}, {"id", "y"}, {"version", 5}, {"details", Json::object()}}),
            error_of("validation", "invalid_id", "invalid id x"));
  const std::string nobody = op();
  EXPECT_EQ(call("set_photo_archived", {{"opId", op()}, {"id", nobody}, {"version", 1}, {"archived", false}}),
            error_of("not_found", "attachment", fmt::format("attachment {} not found", nobody)));

  // A panel in the wrong case, an array with its caption missing and a caption that is a number.
  // The reasons differ, so only the common start of the message is compared.
  for (const Json& details : {Json{{"panel", "TUER_VL"}}, Json::array({"tuer_vl"}), Json{{"caption", 5}}}) {
    EXPECT_TRUE(call("update_photo", {{"opId", op()}, {"id", id}, {"version", 5}, {"details", details}})
                    .starts_with(R"(error "invalid args `details` for command `update_photo`)"))
        << details.dump();
  }
}

// ---- Import and save, through the dialogs ---------------------------------------------------

class PhotoDialogs : public PhotoCommands {
 protected:
  // Puts a file into a folder beside the file store, so that chosen files do not count among the
  // stored ones. An existing file of that name is overwritten.
  fs::path file(const std::string& name, std::string_view bytes) {
    const fs::path path = dir_.path() / "chosen" / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The answer of import_photos with these files chosen, on the worker pool as the page calls it.
  Json import(std::vector<fs::path> chosen, const Json& panel = nullptr) {
    // The answer has to be queued before the command runs; a dialog that finds no queued answer
    // counts as cancelled.
    app_.dialog_answers.push_back(std::move(chosen));
    return ok("import_photos", {{"jobId", job}, {"panel", panel}});
  }
};

TEST_F(PhotoDialogs, AnImportAddsTheFilesThatPassAndNamesTheRestInDialogOrder) {
  const std::string picture = jpeg(12, 8);
  const fs::path big = file("gross.jpg", picture);
  // 40 * 1024 * 1024 + 1 bytes. Growing the file keeps its JPEG beginning, so its size is what
  // gets it rejected, not its type.
  fs::resize_file(big, 41'943'041);
  const fs::path gone = file("weg.jpg", picture);
  fs::remove(gone);
  const fs::path pipe = dir_.path() / "chosen" / "pipe.jpg";
  // Opening a FIFO for reading normally waits until someone opens it for writing, which nobody
  // does here.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The explicit lengths matter: the first byte is a zero, at which a plain C string would end.
  const std::string heic = std::string("\0\0\0\x18", 4) + "ftypheic" + std::string(8, '\0');

  // The FIFO must not hang the import: a guard opens a writer after a while so a failing test ends.
  auto answered = std::async(std::launch::async, [&] {
    return import({file("IMG_1.jpg", picture), file("IMG_2.HEIC", heic), big, file("leer.jpg", ""), gone, pipe,
                   file("IMG_1 Kopie.jpg", picture), file("text.jpg", "GIF89a")},
                  "tuer_vl");
  });
  // Without the release below, get() would wait forever on a blocked import. The non-blocking open
  // ends a reader's wait, and simply fails if there is no reader.
  if (answered.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the FIFO blocked the import";
    ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
  }
  const Json result = answered.get();
  ASSERT_EQ(result["added"].size(), 2u) << result.dump();
  EXPECT_EQ(result["added"][0]["original_name"], "IMG_1.jpg");
  EXPECT_EQ(result["added"][1]["original_name"], "IMG_1 Kopie.jpg");
  EXPECT_EQ(result["added"][0]["sha256"], result["added"][1]["sha256"]);
  for (const Json& photo : result["added"]) {
    EXPECT_EQ(photo["panel"], "tuer_vl");
    EXPECT_EQ(photo["caption"], nullptr);
    EXPECT_EQ(photo["created_at"], result["added"][0]["created_at"]);
  }
  // The rejected files keep the order in which they were chosen, with the accepted ones left out.
  // A missing file and a FIFO both appear as "internal".
  EXPECT_EQ(result["rejected"], parsed(R"([{"name":"IMG_2.HEIC","code":"heic_not_supported"},
      {"name":"gross.jpg","code":"file_too_large"},{"name":"leer.jpg","code":"file_empty"},
      {"name":"weg.jpg","code":"internal"},{"name":"pipe.jpg","code":"internal"},
      {"name":"text.jpg","code":"unsupported_file_type"}])"));
  // The message belongs to pipe.jpg: the file chosen after it is rejected for its type and leaves
  // no later log entry.
  EXPECT_EQ(last_log_message(), "ERROR storage error: read file: not a regular file");
  EXPECT_EQ(ok("list_photos", {{"jobId", job}, {"includeArchived", false}}), result["added"]);

  ASSERT_EQ(app_.dialogs.size(), 1u);
  const FileDialog& dialog = app_.dialogs[0];
  EXPECT_EQ(dialog.kind, FileDialogKind::Open);
  EXPECT_TRUE(dialog.multiple);
  EXPECT_EQ(dialog.title, "Fotos hinzufügen");
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].name, "Bilder");
  // heic can be chosen in the dialog although the import rejects it, so the user gets the file
  // named with its reason.
  EXPECT_EQ(dialog.filters[0].extensions, (std::vector<std::string>{"jpg", "jpeg", "png", "webp", "heic", "heif"}));
}

TEST_F(PhotoDialogs, AnImportIntoAnUnknownJobStoresEveryFileAndRejectsEach) {
  // Replaces the job of SetUp with an id that no row has; import reads this field.
  job = op();
  const Json result = import({file("a.jpg", jpeg(5, 5)), file("b.jpg", jpeg(6, 6))});
  EXPECT_EQ(result, parsed(R"({"added":[],"rejected":[{"name":"a.jpg","code":"job"},{"name":"b.jpg","code":"job"}]})"));
  std::size_t stored = 0;
  // Adds 1 for a regular file and 0 for a subfolder. The two pictures differ in size, so they are
  // two files.
  for (const auto& entry : fs::recursive_directory_iterator(dir_.path() / "attachments")) stored += entry.is_regular_file();
  EXPECT_EQ(stored, 2u) << "a stored file stays when its registration fails";
  EXPECT_EQ(count("attachment"), 0);
}

TEST_F(PhotoDialogs, ACancelOrABadArgumentAnswersWithoutTheStore) {
  const std::string empty = R"(ok {"added":[],"rejected":[]})";
  // No dialog answer is queued, so this dialog is cancelled. The two calls after it are refused
  // for their arguments before a dialog opens.
  EXPECT_EQ(call("import_photos", {{"jobId", job}}), empty);
  EXPECT_EQ(call("import_photos", {{"jobId", "abc"}}), error_of("validation", "invalid_id", "invalid id abc"));
  EXPECT_TRUE(call("import_photos", {{"jobId", job}, {"panel", "Motorhaube"}})
                  .starts_with(R"(error "invalid args `panel` for command `import_photos`: unknown variant `Motorhaube`)"));
  EXPECT_EQ(app_.dialogs.size(), 1u) << "only the valid call opened a dialog";

  // The guard is a temporary and is released at the end of this statement, so the next command can
  // take the store.
  state_->lock_store().close();
  // A cancelled dialog gives the empty result even with the store closed; the error appears only
  // once a file was chosen.
  EXPECT_EQ(call("import_photos", {{"jobId", job}}), empty);
  app_.dialog_answers.push_back(std::vector<fs::path>{file("a.jpg", jpeg(5, 5))});
  EXPECT_EQ(call("import_photos", {{"jobId", job}}),
            error_of("unavailable", "database_unavailable", "database is not open"));
  EXPECT_FALSE(fs::exists(dir_.path() / "attachments")) << "no file is read without a store";
}

TEST_F(PhotoDialogs, SaveWritesTheStoredBytesOverTheChosenFile) {
  const std::string picture = jpeg(7, 7);
  const Json photo = import({file("Schaden vorne.jpg", picture)})["added"][0];
  // Filled with other content first, so that a tail of it left after saving would show in the
  // comparison.
  const fs::path target = file("Kopie.jpg", std::string(5000, 'x'));

  EXPECT_EQ(call("save_photo", {{"id", photo["id"]}}), "ok null") << "cancelled";
  app_.dialog_answers.push_back(std::vector<fs::path>{target});
  EXPECT_EQ(ok("save_photo", {{"id", photo["id"]}}), target.string());
  EXPECT_EQ(file_text(target), picture) << "the old content is replaced whole";
  // The import opened the first dialog, the cancelled save the second and the successful save the
  // third, which is the one checked below.
  ASSERT_EQ(app_.dialogs.size(), 3u);
  EXPECT_EQ(app_.dialogs[2].kind, FileDialogKind::Save);
  EXPECT_EQ(app_.dialogs[2].title, std::nullopt);
  EXPECT_EQ(app_.dialogs[2].proposed_name, "Schaden vorne.jpg");
  EXPECT_TRUE(app_.dialogs[2].filters.empty());

  // The parent folder does not exist, so the write fails and the system's own text becomes the
  // message.
  app_.dialog_answers.push_back(std::vector<fs::path>{dir_.path() / "kein Ordner" / "a.jpg"});
  EXPECT_EQ(call("save_photo", {{"id", photo["id"]}}),
            error_of("io", "write_failed", "No such file or directory"));

  // The photo and its file are checked before any dialog opens.
  const std::size_t dialogs = app_.dialogs.size();
  // This message carries no id, unlike the not_found errors of the image and archive commands.
  EXPECT_EQ(call("save_photo", {{"id", op()}}), error_of("not_found", "attachment", "attachment not found"));
  fs::remove(stored_path(photo));
  EXPECT_EQ(call("save_photo", {{"id", photo["id"]}}),
            error_of("rule", "attachment_file_missing", "business rule violated: attachment_file_missing"));
  EXPECT_EQ(call("save_photo", {{"id", "abc"}}), error_of("validation", "invalid_id", "invalid id abc"));
  // None of the three refused calls opened a dialog.
  EXPECT_EQ(app_.dialogs.size(), dialogs);
}

}  // namespace
}  // namespace korvanta::desktop
