// Writing a backup folder: its name, its contents, its manifest and its failures.
#include <sqlite3.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <functional>

#include "base/sha256.hpp"

#include "store/backup/backup_database.hpp"
#include "store/backup/backup_dirs.hpp"
#include "store/backup/manifest.hpp"
#include "store/backup/write_backup.hpp"
#include "store/files/file_store.hpp"
#include "store/tests/backup_fixture.hpp"

namespace korvanta::store {
namespace {

namespace fs = std::filesystem;
using testing::BackupFixture;
using testing::file_text;
using testing::folder_listing;

// 2026-01-31T08:15:00.042Z
constexpr Timestamp at_0815 = Timestamp::from_millis(1769847300042);

// Kiritimati is 14 hours ahead of UTC, so a name built from local time would read 221500 here
// instead of 081500.
TEST(BackupFolderName, ReadsTheUtcClockFaceWhateverTheTimeZone) {
  const char* before = getenv("TZ");
  setenv("TZ", "Pacific/Kiritimati", 1);
  // Makes the C library take up the changed TZ before any name is built.
  tzset();
  EXPECT_EQ(backup_folder_name(at_0815), "korvanta-backup-20260131-081500-042");
  // Milliseconds are padded to three digits, 42 to 042 and 0 to 000. That keeps names sortable as
  // text: 081500-999 comes before 081501-000 in the comparison below.
  EXPECT_EQ(backup_folder_name(Timestamp::from_millis(1769847300000)), "korvanta-backup-20260131-081500-000");
  // Two backups of one day sort in the order they were made.
  EXPECT_LT(backup_folder_name(Timestamp::from_millis(1769847300999)),
            backup_folder_name(Timestamp::from_millis(1769847301000)));
  if (before != nullptr) {
    setenv("TZ", before, 1);
  } else {
    // An absent TZ is not the same as an empty one, so the variable is removed again. It belongs
    // to the whole process and would otherwise affect later tests.
    unsetenv("TZ");
  }
  tzset();
}

// Gives the tests a target folder and a fixed time, so the name of the backup folder is known in
// advance.
class WriteBackup : public BackupFixture {
 protected:
  void SetUp() override {
    BackupFixture::SetUp();
    // Only the path is set, nothing is created here; write_backup has to make the missing levels
    // itself.
    parent = folder / "sicherungen" / "neu";
  }
  // With the default time the folder is korvanta-backup-20260131-081500-042 on every call, so a
  // second call in the same test meets the first one's folder.
  Result<WrittenBackup> write(Timestamp at = at_0815) { return write_backup(*store, parent, at); }
  fs::path parent;
};

// Compares the manifest character by character, including member order and indentation. A change
// to the format, the app version, the schema version or the counted tables needs this text updated
// too.
TEST_F(WriteBackup, TheGoldenManifestOfASmallWorkshop) {
  const std::string photo = add_photo("photo one");
  set_logo(photo);  // the logo and the photo share one file
  // The photo added with true is backed up like the other one: it is listed as a file and included
  // in the attachment count of 2.
  const std::string archived = add_photo("photo two", true);
  const std::string document = add_case_document("%PDF document");

  auto written = write();
  ASSERT_TRUE(written) << written.error().message();
  const fs::path directory = parent / "korvanta-backup-20260131-081500-042";
  EXPECT_EQ(written->directory, directory);

  // Four references but three files, because the logo is the first photo. Sorted, since the
  // manifest lists attachments by digest after the database entry.
  std::vector<std::string> digests = {photo, archived, document};
  std::ranges::sort(digests);
  // Size and digest are measured on the written copy, so the golden text checks the manifest
  // against the file that is really there.
  const auto db = hash_file(directory / "korvanta.db").value();
  std::string files = fmt::format(
      "    {{\n      \"name\": \"korvanta.db\",\n      \"role\": \"database\",\n      \"size\": {},\n"
      "      \"sha256\": \"{}\"\n    }}",
      db.size, db.sha256);
  // The document's text is 13 bytes long and both photo texts are 9. Doubled braces are how fmt
  // writes a literal brace, and {0} puts the same digest into the name and the sha256 member.
  for (const auto& sha : digests) {
    files += fmt::format(
        ",\n    {{\n      \"name\": \"attachments/{0}\",\n      \"role\": \"attachment\",\n      \"size\": {1},\n"
        "      \"sha256\": \"{0}\"\n    }}",
        sha, sha == document ? 13 : 9);
  }
  // Counted tables appear in name order, with zero when they are empty. Schema version 17 is
  // spelled out here, unlike in the verify tests, and no newline follows the last brace.
  const std::string golden = fmt::format(
      "{{\n"
      "  \"format_version\": 1,\n"
      "  \"app_version\": \"0.4.0\",\n"
      "  \"created_at\": \"2026-01-31T08:15:00.042Z\",\n"
      "  \"workspace_id\": \"{}\",\n"
      "  \"organization_id\": \"{}\",\n"
      "  \"organization_name\": \"Dellenwerk Müller\",\n"
      "  \"schema_version\": 17,\n"
      "  \"files\": [\n{}\n  ],\n"
      "  \"record_counts\": {{\n"
      "    \"accounting_export\": 0,\n    \"attachment\": 2,\n    \"audit_log\": 0,\n    \"case_document\": 1,\n"
      "    \"customer\": 1,\n    \"invoice_draft\": 0,\n    \"issued_document\": 0,\n    \"job\": 1,\n"
      "    \"job_calculation\": 0,\n    \"organization\": 1,\n    \"payment\": 0,\n    \"sync_outbox\": 0,\n"
      "    \"vehicle\": 0\n"
      "  }}\n"
      "}}",
      uuid_string(workspace.id), uuid_string(workspace.organization_id), files);
  EXPECT_EQ(file_text(directory / "manifest.json"), golden);
  // The answer is the same manifest; read back, it is member for member what was written.
  EXPECT_EQ(manifest_to_pretty_json(written->manifest), golden);
  EXPECT_EQ(parse_manifest(golden), written->manifest);

  // A folder listing names folders as well as files, by path relative to the listed folder and in
  // sorted order, so the expected list is built the same way.
  std::vector<std::string> expected = {"attachments", "korvanta.db", "manifest.json"};
  for (const auto& sha : digests) expected.push_back("attachments/" + sha);
  std::ranges::sort(expected);
  EXPECT_EQ(folder_listing(directory), expected);
  EXPECT_EQ(file_text(directory / "attachments" / photo), "photo one");
  // Listing the parent as well shows that the finished folder is the one thing left there, with no
  // .partial folder beside it.
  EXPECT_EQ(folder_listing(parent), (std::vector<std::string>{"korvanta-backup-20260131-081500-042",
                                                             "korvanta-backup-20260131-081500-042/attachments",
                                                             "korvanta-backup-20260131-081500-042/attachments/" + digests[0],
                                                             "korvanta-backup-20260131-081500-042/attachments/" + digests[1],
                                                             "korvanta-backup-20260131-081500-042/attachments/" + digests[2],
                                                             "korvanta-backup-20260131-081500-042/korvanta.db",
                                                             "korvanta-backup-20260131-081500-042/manifest.json"}));
}

TEST_F(WriteBackup, ADatabaseCopyStandsAloneInRollbackMode) {
  auto written = write();
  ASSERT_TRUE(written) << written.error().message();
  // Without stored files there is no attachments folder, and the database copy has no -wal or -shm
  // file beside it.
  EXPECT_EQ(folder_listing(written->directory), (std::vector<std::string>{"korvanta.db", "manifest.json"}));
  auto copy = Database::open(written->directory / "korvanta.db", SQLITE_OPEN_READONLY);
  ASSERT_TRUE(copy);
  // WAL mode is recorded in the database file itself, so a copy that still had it would report wal
  // on this new connection. The answer delete means a rollback journal.
  auto mode = copy->prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode && *mode->step());
  EXPECT_EQ(mode->column_text(0), "delete");
}

TEST_F(WriteBackup, NoWorkspaceGivesNullsAndNoFilesNeedNoFilesRoot) {
  // A fresh database: no workspace, no stored files and no place for any.
  fs::create_directories(folder / "fresh");
  auto fresh = open_store(folder / "fresh" / "korvanta.db");
  ASSERT_TRUE(fresh);
  // Without a files root the backup still succeeds, because this database refers to no files. The
  // same reset with a photo stored is an error in the failure table below.
  fresh->files_root.reset();
  auto written = write_backup(*fresh, parent, at_0815);
  ASSERT_TRUE(written) << written.error().message();
  const std::string text = file_text(written->directory / "manifest.json");
  EXPECT_NE(text.find("  \"workspace_id\": null,\n  \"organization_id\": null,\n  \"organization_name\": null,\n"),
            std::string::npos)
      << text;
  // Pins the end of the text: no comma after the last count and no newline after the closing
  // brace.
  EXPECT_TRUE(text.ends_with("\"vehicle\": 0\n  }\n}")) << text;
  EXPECT_EQ(written->manifest.files.size(), 1u);
}

// Each case arranges an obstacle, notes what the target folder holds, and expects the failed
// backup to leave that listing as it was. What stood there before must stay, and no working folder
// may be added.
TEST_F(WriteBackup, EveryFailureLeavesNoFolderOfItsOwn) {
  struct Case {
    std::string_view name;
    // The fixture is passed in because some cases change the store, by adding a photo or dropping
    // its files root, while others just put something into the target folder.
    std::function<void(BackupFixture&, const fs::path& parent)> arrange;
    std::string error;
  };
  // A photo's digest depends on its content alone, so it can be computed here before the photo is
  // added and used for both the stored path and the message.
  const std::string missing = sha256_hex("deleted photo");
  const std::string damaged = sha256_hex("damaged photo");
  const Case cases[] = {
      {"final folder exists",
       [](BackupFixture&, const fs::path& p) { fs::create_directories(p / "korvanta-backup-20260131-081500-042"); },
       "backup error: backup directory already exists"},
      {"working folder left over",
       [](BackupFixture&, const fs::path& p) {
         fs::create_directories(p / "korvanta-backup-20260131-081500-042.partial");
       },
       "backup error: backup directory already exists"},
      {"a file named like the backup",
       [](BackupFixture&, const fs::path& p) {
         fs::create_directories(p);
         testing::put_file(p / "korvanta-backup-20260131-081500-042", "x");
       },
       "backup error: backup directory already exists"},
      {"photo deleted from the store",
       [&](BackupFixture& f, const fs::path&) {
         f.add_photo("deleted photo");
         fs::remove(stored_file_path(*f.store->files_root, missing).value());
       },
       "backup error: photo " + missing + " cannot be backed up: business rule violated: attachment_file_missing"},
      {"photo damaged in the store",
       [&](BackupFixture& f, const fs::path&) {
         f.add_photo("damaged photo");
         // One character differs and the length stays at 13 bytes, so comparing sizes would not
         // notice the damage; the digest does.
         testing::put_file(stored_file_path(*f.store->files_root, damaged).value(), "damaged phot0");
       },
       "backup error: photo " + damaged + " cannot be backed up: business rule violated: attachment_corrupt"},
      {"no files root",
       [](BackupFixture& f, const fs::path&) {
         f.add_photo("a photo");
         f.store->files_root.reset();
       },
       "backup error: attachments are not available for this database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test, so the fixture is rebuilt by hand. Otherwise a photo removed or
    // damaged in one case would make the following ones fail with its error.
    TearDown();
    SetUp();
    // Worked out after SetUp, so it lies in the folder of the rebuilt fixture. It is not created
    // here; cases that need it do so themselves.
    const fs::path p = folder / "ziel";
    c.arrange(*this, p);
    // A target folder that does not exist counts as an empty listing, so the comparison afterwards
    // also works for cases that put nothing there.
    const auto before = fs::exists(p) ? folder_listing(p) : std::vector<std::string>{};
    auto written = write_backup(*store, p, at_0815);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message(), c.error);
    EXPECT_EQ(fs::exists(p) ? folder_listing(p) : std::vector<std::string>{}, before);
  }
}

// A plain file stands where a folder on the way to the target is needed, so creating the folders
// fails with the system's own message.
TEST_F(WriteBackup, APathInTheWayOfTheParentIsACreateFailure) {
  testing::put_file(folder / "blocked", "a file");
  auto written = write_backup(*store, folder / "blocked" / "inner", at_0815);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "backup error: create backup directory: Not a directory");
}

TEST_F(WriteBackup, TheSameMillisecondTwiceKeepsTheFirstBackup) {
  auto first = write();
  ASSERT_TRUE(first) << first.error().message();
  const auto listing = folder_listing(parent);
  // The same fixed time gives the same folder name, so this call is refused instead of replacing
  // or mixing with the first backup.
  auto second = write();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message(), "backup error: backup directory already exists");
  EXPECT_EQ(folder_listing(parent), listing);
}

// What backups that never finished left in the folder goes with the next backup there; what only
// looks like it, and a working folder its writer still holds, stay.
TEST_F(WriteBackup, WorkingFoldersNobodyHoldsAreRemovedAndNothingElse) {
  struct Leftover {
    std::string_view name;
    std::function<void(const fs::path&)> make;
    bool stays;
  };
  // The target of the symbolic link in the table. Its inner folder shows afterwards whether the
  // cleanup followed the link and deleted what lies behind it.
  const fs::path elsewhere = folder / "elsewhere";
  fs::create_directories(elsewhere / "inner");
  // Fills a folder the way an interrupted backup would, so removing it has to work on a folder
  // that is not empty.
  auto with_contents = [](const fs::path& p) {
    fs::create_directories(p / "attachments");
    testing::put_file(p / "attachments" / "a", "photo");
    testing::put_file(p / "korvanta.db", "db");
  };
  // Removal needs a full timestamp name, the .partial ending, a real folder and no holder. The
  // entries marked true each miss one of these: held, no ending, no timestamp, a plain file, a
  // link.
  const Leftover leftovers[] = {
      {"korvanta-backup-20250101-000000-000.partial", with_contents, false},
      {"korvanta-backup-20250101-000000-001.partial", [](const fs::path& p) { fs::create_directories(p); }, false},
      {"korvanta-backup-20250101-000000-002.partial", with_contents, true},  // held below
      {"korvanta-backup-20250101-000000-003", with_contents, true},
      {"korvanta-backup-eigene.partial", with_contents, true},
      {"korvanta-backup-20250101-000000-004.partial", [](const fs::path& p) { testing::put_file(p, "a file"); }, true},
      {"korvanta-backup-20250101-000000-005.partial",
       [&](const fs::path& p) { fs::create_directory_symlink(elsewhere, p); }, true},
  };
  fs::create_directories(parent);
  for (const auto& leftover : leftovers) leftover.make(parent / leftover.name);
  // Kept in a named variable so the lock outlasts the write below; a temporary would be gone at
  // the end of this statement.
  const auto writer = lock_working_folder(parent / "korvanta-backup-20250101-000000-002.partial");
  ASSERT_TRUE(writer) << writer.error().message();

  auto written = write();
  ASSERT_TRUE(written) << written.error().message();
  for (const auto& leftover : leftovers) {
    // symlink_status looks at the link itself. Plain exists would follow it and answer for the
    // target instead.
    EXPECT_EQ(fs::exists(fs::symlink_status(parent / leftover.name)), leftover.stays) << leftover.name;
  }
  EXPECT_TRUE(fs::exists(elsewhere / "inner"));
  // The held folder must keep its contents too, not merely its name.
  EXPECT_EQ(folder_listing(parent / "korvanta-backup-20250101-000000-002.partial"),
            (std::vector<std::string>{"attachments", "attachments/a", "korvanta.db"}));
}

TEST_F(WriteBackup, ReferencedFilesOfAnOlderSchemaAreTheLogoAndThePhotos) {
  // A database file of its own with only the tables an older schema had.
  const fs::path old_db = folder / "old.db";
  // Opened as a bare database and not through open_store, so no migration adds the newer tables.
  auto db = Database::open(old_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(db);
  // Covers the ways a digest can be counted wrongly: bb is both logo and photo and must appear
  // once, cc sits under another key, and a null logo and a NULL digest give nothing. That leaves
  // aa and bb.
  ASSERT_TRUE(db->exec("CREATE TABLE organization_setting (key TEXT, value TEXT);"
                       "CREATE TABLE attachment (sha256 TEXT);"
                       "INSERT INTO organization_setting VALUES ('documents.settings', '{\"logo\":{\"sha256\":\"bb\"}}');"
                       "INSERT INTO organization_setting VALUES ('other', '{\"logo\":{\"sha256\":\"cc\"}}');"
                       "INSERT INTO organization_setting VALUES ('documents.settings', '{\"logo\":null}');"
                       "INSERT INTO attachment VALUES ('aa'), ('bb'), (NULL)"));
  auto hashes = referenced_file_hashes(old_db);
  ASSERT_TRUE(hashes) << hashes.error().message();
  EXPECT_EQ(*hashes, (std::vector<std::string>{"aa", "bb"}));
  // The same file fails the full check, because that one needs the recorded schema version.
  // Collecting the referenced files works without it.
  auto content = check_backup_database(old_db);
  ASSERT_FALSE(content);
  EXPECT_EQ(content.error().message(), "storage error: no such table: schema_migration");
}

}  // namespace
}  // namespace korvanta::store
