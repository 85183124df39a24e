// Photo records: the name rule, the checks of a registration in their order, and the three write
// actions with their replays, conflicts and change records.
#include "core/photos.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/identifier.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/master_data_support.hpp"
#include "store/rows/record_row.hpp"

namespace korvanta::core {
namespace {

using store::AttachmentDetails;
using store::Panel;
using store::StoredFile;
using testing::field_errors_of;
using testing::in_write_transaction;
using testing::repeated;

// Pins down what registering, changing and archiving a photo answers, stores and logs. The name
// cleaning is a plain function tried on a table. The rest runs through a fixture that seeds one
// customer and one job and sends the photo actions through write transactions. Each action takes
// an operation id, the key to replays, and a change to an existing photo also takes the version
// the caller expects. Answers are compared with the row read back and with the audit and outbox
// entries, so a shift in the record, the order of checks or the logged text shows up here.
TEST(PhotoName, KeepsTheLastPartWithoutControlCharacters) {
  struct Case {
    std::string name;
    std::string cleaned;
  };
  // Cleaning keeps what follows the last slash or backslash, drops control characters, then keeps
  // at most 200 characters; an empty rest becomes "foto". Characters count, not bytes: 250 ä take
  // 500 bytes in UTF-8 and come back as 200 ä. Blanks at the ends stay, unlike in captions.
  // Dropping has to precede the cut: 10 line feeds and 205 x, cut first, would leave only 190 x.
  const std::vector<Case> cases = {
      {R"(C:\Fotos\Schaden\IMG_0001.JPG)", "IMG_0001.JPG"},
      {"Fotos/Schaden/IMG_0001.JPG", "IMG_0001.JPG"},
      {"Fotos/", "foto"},
      {"", "foto"},
      {"\t\x7f\xc2\x85", "foto"},  // tab, DEL and NEL (U+0085): nothing but control characters
      {"a\tb", "ab"},
      {"  Tür links .jpg ", "  Tür links .jpg "},
      {repeated("ä", 250), repeated("ä", 200)},
      // Dropped characters do not count towards the 200.
      {repeated("\n", 10) + repeated("x", 205), repeated("x", 200)},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_photo_name(c.name), c.cleaned) << c.name;
}

// ---- Actions --------------------------------------------------------------------------------

constexpr std::string_view kHash = "3f9a0000000000000000000000000000000000000000000000000000000000ab";

// The default hash and size pass the file checks, so a case that varies one of them meets only
// that check.
StoredFile photo_file(std::string sha256 = std::string(kHash), std::uint64_t size = 1234) {
  return {std::move(sha256), size, store::images::MediaType::jpeg};
}

class PhotoActions : public ::testing::Test {
 protected:
  // The customer comes first because the job row refers to it. The numbered placeholders let one
  // argument fill several columns: {2} gives both timestamps and {3} both actor columns.
  void SetUp() override {
    customer = new_id();
    db.exec(fmt::format(
        "INSERT INTO customer (id, organization_id, kind, last_name, country_code, version, created_at, updated_at, "
        "created_by, updated_by) VALUES ('{0}', '{1}', 'individual', 'Meier', 'DE', 1, '{2}', '{2}', '{3}', '{3}')",
        uuid_string(customer), uuid_string(db.context().organization_id), fmt_timestamp(db.context().at),
        uuid_string(db.context().actor_id)));
    job = add_job(store::JobStatus::in_bearbeitung, false);
  }

  // The new id is read back from the row with the highest rowid, which relies on no other job
  // being inserted between the two statements.
  Identifier add_job(store::JobStatus status, bool archived) {
    testing::insert_job(db, db.context(), {.customer_id = customer, .status = status, .archived = archived});
    return parse_identifier(db.text("SELECT id FROM job ORDER BY rowid DESC LIMIT 1")).value();
  }

  // The full form, for tests that reuse an operation id, name another job or pass a faulty file. A
  // refusal comes back as the error in the result, so the test can inspect it.
  Result<store::Attachment> add(const Identifier& op, const Identifier& job_id, std::string name, StoredFile file,
                                AttachmentDetails details = {}) {
    return in_write_transaction(db, [&](store::Transaction& tx) {
      return attachment_register_photo(tx, db.context(), op, job_id, std::move(name), std::move(file),
                                       std::move(details));
    });
  }
  // Draws a new operation id on each call, so two calls with equal arguments are two registrations
  // and not a replay.
  Result<store::Attachment> add(std::string name = "IMG_1.jpg", AttachmentDetails details = {}) {
    return add(new_id(), job, std::move(name), photo_file(), std::move(details));
  }
  // The version is the one the caller believes to be current; it must match the stored one, and a
  // successful write raises it by one.
  Result<store::Attachment> update(const Identifier& op, const Identifier& id, std::uint64_t version,
                                   AttachmentDetails details) {
    return in_write_transaction(
        db, [&](store::Transaction& tx) { return attachment_update(tx, db.context(), op, id, version, details); });
  }
  Result<store::Attachment> set_archived(const Identifier& op, const Identifier& id, std::uint64_t version,
                                         bool archived) {
    return in_write_transaction(db, [&](store::Transaction& tx) {
      return attachment_set_archived(tx, db.context(), op, id, version, archived);
    });
  }
  // The lookup can fail and can also succeed without a record, hence the two tests before the
  // double dereference. A missing row records a test failure and yields an empty record instead of
  // dereferencing nothing.
  store::Attachment stored(const Identifier& id) {
    auto found = store::find_record<store::Attachment>(db.store().connection, db.context().organization_id, id);
    EXPECT_TRUE(found && *found);
    return found && *found ? **found : store::Attachment{};
  }

  testing::FrameDatabase db;
  Identifier customer;
  Identifier job;
};

TEST_F(PhotoActions, RegistrationRecordsTheFileAsReceivedWithTheCleanedNameAndCaption) {
  auto upper = std::string(kHash);
  // The cast matters: std::toupper is undefined for negative values, which a plain char can hold.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // 41'943'040 bytes are exactly 40 * 1024 * 1024, the largest size accepted; one byte more is
  // refused in the next test.
  auto photo = add(new_id(), job, R"(C:\DCIM\IMG_7.JPG)", photo_file(upper, 41'943'040),
                   {Panel::tuer_vl, "  Delle \u00fcber der Leiste "});
  ASSERT_TRUE(photo) << photo.error().message();
  EXPECT_EQ(photo->original_name, "IMG_7.JPG");
  EXPECT_EQ(photo->file, photo_file(upper, 41'943'040)) << "the hash keeps its case";
  EXPECT_EQ(photo->data, (AttachmentDetails{Panel::tuer_vl, "Delle \u00fcber der Leiste"}));
  EXPECT_EQ(photo->meta.version, 1u);
  EXPECT_EQ(photo->meta.created_at, db.context().at);
  // Compares the answer with the row itself, so a value lost or altered on its way into a column
  // shows here.
  EXPECT_EQ(stored(photo->id), *photo);

  const Json audit = testing::audit_of(db, photo->id);
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0]["action"], "added");
  // Compared as text, so member order and spacing count as well. The doubled braces are fmt's
  // escape for single ones.
  EXPECT_EQ(audit[0]["details"], fmt::format(R"({{"job_id":"{}","sha256":"{}"}})", uuid_string(job), upper));
  const Json outbox = testing::outbox_of(db, photo->id);
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0]["operation"], "upsert");
  // The payload names the panel by its key, in sorted member order.
  EXPECT_EQ(parse_json(outbox[0]["payload"].get<std::string>())->at("panel"), "tuer_vl");
  EXPECT_TRUE(outbox[0]["payload"].get<std::string>().starts_with(R"({"archived_at":null,"caption":)"));
}

// The checks run in stages. Errors of hash and size are collected together, but a later stage is
// not reached while an earlier one fails.
TEST_F(PhotoActions, RegistrationChecksTheJobThenTheFileThenTheCaption) {
  struct Case {
    const char* name;
    StoredFile file;
    std::string caption;
    FieldErrors errors;
  };
  // The limit counts characters after trimming: 501 ü are too many, while 500 ü between two
  // blanks, 502 characters as received, pass.
  const std::string long_caption = repeated("ü", 501);
  const std::vector<Case> cases = {
      {"63 digits", photo_file(std::string(63, 'a')), "", {{"sha256", "invalid"}}},
      {"a letter past f", photo_file(std::string(63, 'a') + "g"), "", {{"sha256", "invalid"}}},
      {"no bytes", photo_file(std::string(kHash), 0), "", {{"size_bytes", "out_of_range"}}},
      {"one byte past 40 MiB", photo_file(std::string(kHash), 41'943'041), "", {{"size_bytes", "out_of_range"}}},
      {"both", photo_file("x", 0), "", {{"sha256", "invalid"}, {"size_bytes", "out_of_range"}}},
      {"a bad hash hides a long caption", photo_file("x"), long_caption, {{"sha256", "invalid"}}},
      {"501 characters", photo_file(), long_caption, {{"caption", "too_long"}}},
      {"500 characters between blanks", photo_file(), " " + repeated("ü", 500) + " ", {}},
      {"one byte", photo_file(std::string(kHash), 1), "", {}},
  };
  for (const auto& c : cases) {
    // A new operation id per case keeps one case from being taken for a repeat of another.
    auto result = add(new_id(), job, "a.jpg", c.file, {std::nullopt, c.caption});
    EXPECT_EQ(field_errors_of(result), c.errors) << c.name;
  }
  // Only the last two of the nine cases are valid, and the refused ones must leave no row behind.
  EXPECT_EQ(db.count("attachment"), 2);

  const Identifier nowhere = new_id();
  // Hash and size are wrong here too, so getting the job error proves that the job is looked up
  // first.
  auto missing = add(new_id(), nowhere, "a.jpg", photo_file("x", 0));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), fmt::format("job {} not found", uuid_string(nowhere)));

  // Neither the archive state nor the status of the job stands in the way.
  for (auto [status, archived] : {std::pair{store::JobStatus::storniert, false}, {store::JobStatus::bezahlt, true}}) {
    EXPECT_TRUE(add(new_id(), add_job(status, archived), "a.jpg", photo_file())) << store::key_of(status);
  }
}

TEST_F(PhotoActions, ARepeatedOperationAnswersTheFirstRecordAndAnotherRequestIsRefused) {
  const Identifier op = new_id();
  auto first = add(op, job, "IMG_1.jpg", photo_file(), {std::nullopt, " Haube "});
  ASSERT_TRUE(first) << first.error().message();
  // Makes the stored row differ from the first answer. Without this step the replay below could
  // not show which of the two is returned.
  ASSERT_TRUE(set_archived(new_id(), first->id, 1, true));
  // Taken after the archiving, so that an equal count later means the replay added none of these
  // rows.
  const auto rows = db.frame_rows();

  auto again = add(op, job, "IMG_1.jpg", photo_file(), {std::nullopt, " Haube "});
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(*again, *first) << "the record as first stored, not archived";
  EXPECT_EQ(db.frame_rows(), rows);

  // The request holds the caption as received: a trimmed one is another request.
  for (AttachmentDetails details : {AttachmentDetails{std::nullopt, "Haube"}, {Panel::motorhaube, " Haube "}}) {
    // One request differs only in the caption, the other only in the panel; either difference
    // alone is enough for a refusal.
    auto other = add(op, job, "IMG_1.jpg", photo_file(), details);
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().message(),
              fmt::format("operation {} was already applied with a different request", uuid_string(op)));
  }
  // The same file for the same job under a new operation is a second photo.
  auto twin = add("IMG_1.jpg");
  ASSERT_TRUE(twin);
  EXPECT_NE(twin->id, first->id);
  EXPECT_EQ(twin->file, first->file);
  // The first photo and its twin; the replay and the two refusals added nothing.
  EXPECT_EQ(db.count("attachment"), 2);
}

TEST_F(PhotoActions, UpdateAndArchiveFollowTheVersionAndKeepWhatTheyDoNotChange) {
  auto photo = add("IMG_1.jpg", {Panel::dach, "Hagel"});
  ASSERT_TRUE(photo);
  const Identifier id = photo->id;

  // 0 and 2 lie on both sides of the current version 1, so the check asks for equality and does
  // not merely refuse older versions.
  for (std::uint64_t version : {0u, 2u}) {
    auto stale = update(new_id(), id, version, {});
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().message(),
              fmt::format("attachment {} was modified concurrently (expected version {}, current version 1)",
                          uuid_string(id), version));
  }
  // The version is right, so the caption check is reached. The refusal leaves the version at 1,
  // which the archiving below relies on.
  auto too_long = update(new_id(), id, 1, {std::nullopt, repeated("x", 501)});
  EXPECT_EQ(field_errors_of(too_long), (FieldErrors{{"caption", "too_long"}}));

  // Archiving writes back the stored panel and caption.
  auto archived = set_archived(new_id(), id, 1, true);
  ASSERT_TRUE(archived) << archived.error().message();
  EXPECT_EQ(archived->data, (AttachmentDetails{Panel::dach, "Hagel"}));
  EXPECT_EQ(archived->meta.archived_at, db.context().at);
  EXPECT_EQ(stored(id), *archived);

  // An update of an archived photo keeps it archived; blanks clear the caption, no panel the panel.
  auto updated = update(new_id(), id, 2, {std::nullopt, "   "});
  ASSERT_TRUE(updated) << updated.error().message();
  EXPECT_EQ(updated->data, AttachmentDetails{});
  EXPECT_EQ(updated->meta.archived_at, db.context().at);
  auto unchanged = update(new_id(), id, 3, {});
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->meta.version, 4u) << "an update without a change is still written";

  auto restored = set_archived(new_id(), id, 4, false);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->meta.archived_at, std::nullopt);
  // Restoring a photo that is not archived is accepted and still counts as a write: version 5
  // becomes 6.
  auto restored_again = set_archived(new_id(), id, 5, false);
  ASSERT_TRUE(restored_again);
  EXPECT_EQ(restored_again->meta.version, 6u);
  EXPECT_EQ(stored(id), *restored_again);

  const Identifier nobody = new_id();
  EXPECT_EQ(update(new_id(), nobody, 1, {}).error().message(), fmt::format("attachment {} not found", uuid_string(nobody)));
  EXPECT_EQ(set_archived(new_id(), nobody, 1, true).error().message(),
            fmt::format("attachment {} not found", uuid_string(nobody)));

  std::vector<std::string> actions;
  for (const auto& entry : testing::audit_of(db, id)) {
    actions.push_back(entry["action"]);
    // Each entry names the job and the hash, even where the action changed neither.
    EXPECT_EQ(entry["details"], fmt::format(R"({{"job_id":"{}","sha256":"{}"}})", uuid_string(job), kHash));
  }
  // Six entries for versions 1 to 6: writes that changed nothing are logged, refused calls are
  // not.
  EXPECT_EQ(actions, (std::vector<std::string>{"added", "archived", "updated", "updated", "restored", "restored"}));
}

}  // namespace
}  // namespace korvanta::core
