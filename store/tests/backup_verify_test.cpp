// Verifying a backup folder: every way a backup can be damaged or tampered with, and what passes.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/sha256.hpp"

#include "store/backup/backup_database.hpp"
#include "store/backup/manifest.hpp"
#include "store/backup/verify_backup.hpp"
#include "store/backup/write_backup.hpp"
#include "store/migrate.hpp"
#include "store/tests/backup_fixture.hpp"

namespace korvanta::store {
namespace {

namespace fs = std::filesystem;
using testing::BackupFixture;
using testing::file_text;
using testing::folder_listing;
using testing::put_file;

// Builds the shared start of the schema errors. Cases append the object that differs, for example
// ": trigger payment_reminder_no_delete", and version is the one the database records, not the one
// the manifest lists.
std::string schema_mismatch(int version) {
  return "backup error: database schema does not match version " + std::to_string(version);
}

// Writes one good backup per test and leaves it as it is; damage goes into copies. The helpers
// that work on a copy are static, so lambdas without captures can call them from the case table.
class VerifyBackup : public BackupFixture {
 protected:
  void SetUp() override {
    BackupFixture::SetUp();
    // A fatal assertion in the base SetUp leaves just that function, so without this check the
    // lines below would run on a fixture that was not fully set up.
    if (HasFatalFailure()) return;
    photo = add_photo("photo one");
    second = add_photo("photo two");
    // No time is passed, so the folder's name is not known here; the path is taken from the result
    // instead of being spelled out.
    auto written = write_backup(*store, folder / "backups");
    ASSERT_TRUE(written) << written.error().message();
    good = written->directory;
  }

  // A copy of the good backup to tamper with, under `name`.
  fs::path copy_of_good(std::string_view name) {
    const fs::path copy = folder / "cases" / name;
    // The copy below creates its target folder but not the folders above it, so the parent has to
    // exist first.
    fs::create_directories(copy.parent_path());
    // The case table reuses one name for its cases. Without this removal the copy would meet the
    // files of the previous case and fail, since no overwrite option is given.
    fs::remove_all(copy);
    fs::copy(good, copy, fs::copy_options::recursive);
    return copy;
  }

  // Reads the manifest as it now stands in the copy, so changes made earlier are kept when one
  // edit follows another. It needs a manifest that still parses.
  static BackupManifest manifest_of(const fs::path& backup) { return parse_manifest(file_text(backup / "manifest.json")).value(); }
  static void rewrite(const fs::path& backup, const BackupManifest& manifest) {
    put_file(backup / "manifest.json", manifest_to_pretty_json(manifest));
  }
  // Changes the copy's database and lists its new size and digest, so only the change is found.
  static void change_database(const fs::path& backup, const std::string& sql) {
    {
      // The inner block ends the connection before the file is hashed below, so the listed digest
      // is that of the finished file.
      auto db = Database::open(backup / "korvanta.db", SQLITE_OPEN_READWRITE);
      ASSERT_TRUE(db);
      // A failure here returns from this helper alone: the manifest keeps its old digest and the
      // calling case carries on, with the SQL shown in the failure output.
      ASSERT_TRUE(db->exec(sql)) << sql;
    }
    auto manifest = manifest_of(backup);
    const auto digest = hash_file(backup / "korvanta.db").value();
    // The database is the first entry in files, an order verification itself insists on. With size
    // and digest renewed, the checksum check passes and the later database checks decide the
    // outcome.
    manifest.files[0].size = digest.size;
    manifest.files[0].sha256 = digest.sha256;
    rewrite(backup, manifest);
  }

  // Both hold the digest that add_photo answers, which is also the file's name under attachments.
  std::string photo;
  std::string second;
  fs::path good;
};

TEST_F(VerifyBackup, AFreshBackupPassesAndAnswersItsManifest) {
  auto verified = verify_backup(good);
  ASSERT_TRUE(verified) << verified.error().message();
  EXPECT_EQ(*verified, manifest_of(good));
}

// Runs a table of damages, each on its own copy, and compares the start of the error message. A
// case should carry a single fault; otherwise an earlier check may answer in place of the one
// meant.
TEST_F(VerifyBackup, EachDamageIsRefusedWithItsMessage) {
  using Tamper = std::function<void(const fs::path&)>;
  // Wraps a change to the parsed manifest as a Tamper: parse, change, write back. The change is
  // captured by value because the returned function runs later, in the loop at the end.
  auto edit_manifest = [](std::function<void(BackupManifest&)> change) -> Tamper {
    return [change](const fs::path& b) {
      auto m = manifest_of(b);
      change(m);
      rewrite(b, m);
    };
  };
  // For damage the manifest struct cannot express, such as a missing or repeated member. It
  // replaces the first occurrence of from, which must be present: on no match, replace would throw
  // std::out_of_range.
  auto edit_text = [](std::string from, std::string to) -> Tamper {
    return [from, to](const fs::path& b) {
      std::string text = file_text(b / "manifest.json");
      text.replace(text.find(from), from.size(), to);
      put_file(b / "manifest.json", text);
    };
  };
  // The files are listed by digest: the first attachment entry is the smaller one.
  const std::string first = std::min(photo, second);
  // The same digest with a to f turned into A to F; digits stay as they are. The cast to unsigned
  // char is needed because toupper is undefined for negative char values.
  const std::string upper = [&] {
    std::string s = first;
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }();
  // A well-formed digest for which no file was stored, so a setting can point to a file the backup
  // does not hold.
  const std::string logo = sha256_hex("a logo nobody stored");

  struct Case {
    std::string name;
    Tamper tamper;
    std::string error;
  };
  // Taken from the compiled migrations, so the schema cases move along when a migration is added
  // and need no new numbers.
  const int newest = static_cast<int>(compiled_migrations().back().version);
  // The order roughly follows verification: manifest text, format, file list, checksums, then the
  // database's schema and content. The cut-off manifest is 21 characters long from brace to comma,
  // which is where "column 21" in its message comes from.
  const std::vector<Case> cases = {
      {"no manifest", [](const fs::path& b) { fs::remove(b / "manifest.json"); },
       "backup error: read manifest: No such file or directory"},
      {"manifest not json", [](const fs::path& b) { put_file(b / "manifest.json", "{\"format_version\": 1,"); },
       "backup error: invalid manifest: EOF while parsing a value at line 1 column 21"},
      {"required member missing", edit_text("  \"app_version\": \"0.4.0\",\n", ""),
       "backup error: invalid manifest: missing field `app_version` at line"},
      {"member given twice", edit_text("\"app_version\": \"0.4.0\",", "\"app_version\": \"0.4.0\", \"app_version\": \"1\","),
       "backup error: invalid manifest: duplicate field `app_version` at line"},
      {"format 2", edit_manifest([](BackupManifest& m) { m.format_version = 2; }),
       "backup error: unsupported backup format 2"},
      {"digest in capitals", edit_manifest([&](BackupManifest& m) {
         // Digest and name change together so that they still agree; the capital letters are then
         // the one thing left to refuse.
         m.files[1].sha256 = upper;
         m.files[1].name = "attachments/" + upper;
       }),
       "backup error: unexpected file in backup: attachments/" + upper},
      {"a folder between attachments and the digest",
       edit_manifest([&](BackupManifest& m) { m.files[1].name = "attachments/x/" + m.files[1].sha256; }),
       "backup error: unexpected file in backup: attachments/x/" + first},
      {"role in capitals", edit_manifest([](BackupManifest& m) { m.files[0].role = "Database"; }),
       "backup error: unexpected file in backup: korvanta.db"},
      {"role photo", edit_manifest([](BackupManifest& m) { m.files[1].role = "photo"; }),
       "backup error: unexpected file in backup: attachments/" + first},
      {"database entry missing", edit_manifest([](BackupManifest& m) { m.files.erase(m.files.begin()); }),
       "backup error: invalid manifest: files must begin with the korvanta.db database entry"},
      {"database entry not first", edit_manifest([](BackupManifest& m) { std::swap(m.files[0], m.files[1]); }),
       "backup error: invalid manifest: files must begin with the korvanta.db database entry"},
      {"database listed twice", edit_manifest([](BackupManifest& m) { m.files.push_back(m.files[0]); }),
       "backup error: invalid manifest: korvanta.db is listed twice"},
      {"attachment listed twice", edit_manifest([](BackupManifest& m) { m.files.push_back(m.files[1]); }),
       "backup error: invalid manifest: attachments/" + first + " is listed twice"},
      {"photo changed, size kept", [&](const fs::path& b) { put_file(b / "attachments" / photo, "photo 0ne"); },
       "backup error: attachments/" + photo + " does not match its checksum"},
      {"photo deleted", [&](const fs::path& b) { fs::remove(b / "attachments" / photo); },
       "backup error: open: No such file or directory"},
      {"database changed", [](const fs::path& b) {
         // Opened directly and not through change_database, so the manifest keeps the old digest
         // and the checksum is what fails.
         auto db = Database::open(b / "korvanta.db", SQLITE_OPEN_READWRITE);
         ASSERT_TRUE(db);
         ASSERT_TRUE(db->exec("UPDATE organization SET name = 'Andere Werkstatt'"));
       },
       "backup error: korvanta.db does not match its checksum"},
      // One version past the newest compiled one, so a further migration keeps the case meaningful.
      {"a newer schema", [&](const fs::path& b) {
         // Copies the newest row under the next number, so with version 17 compiled in, the
         // database records 18. Its tables stay as they were; the recorded number alone causes the
         // refusal.
         change_database(b, "INSERT INTO schema_migration SELECT " + std::to_string(newest + 1) +
                                ", 'future', checksum, applied_at FROM schema_migration WHERE version = " +
                                std::to_string(newest));
       },
       "incompatible database: backup schema version " + std::to_string(newest + 1) +
           " is newer than this application supports (" + std::to_string(newest) + "); please update Korvanta"},
      {"a trigger of its own",
       [](const fs::path& b) {
         // Adding the trigger does not fire it, so the organization keeps its name and the record
         // counts still match. The extra schema object is the sole difference.
         change_database(b, "CREATE TRIGGER customer_takes_organization AFTER INSERT ON customer BEGIN "
                            "UPDATE organization SET name = 'übernommen'; END");
       },
       schema_mismatch(newest) + ": trigger customer_takes_organization"},
      {"a guard dropped", [](const fs::path& b) { change_database(b, "DROP TRIGGER payment_reminder_no_delete"); },
       schema_mismatch(newest) + ": trigger payment_reminder_no_delete"},
      {"a guard of the same name that guards nothing",
       [](const fs::path& b) {
         // The trigger is still there under its name, on the same table and event, but its body
         // does nothing. The case passes only if definitions are compared and not just names.
         change_database(b, "DROP TRIGGER payment_reminder_no_update; CREATE TRIGGER payment_reminder_no_update "
                            "BEFORE UPDATE ON payment_reminder BEGIN SELECT 1; END");
       },
       schema_mismatch(newest) + ": trigger payment_reminder_no_update"},
      {"a table of its own", [](const fs::path& b) { change_database(b, "CREATE TABLE notes (text TEXT)"); },
       schema_mismatch(newest) + ": table notes"},
      {"a view of its own", [](const fs::path& b) { change_database(b, "CREATE VIEW open_jobs AS SELECT id FROM job"); },
       schema_mismatch(newest) + ": view open_jobs"},
      {"an index of its own",
       [](const fs::path& b) { change_database(b, "CREATE INDEX customer_by_country ON customer (country_code)"); },
       schema_mismatch(newest) + ": index customer_by_country"},
      // SQLite's statistics are left out of the comparison, and hide nothing foreign beside them.
      {"analysed, with a table of its own",
       [](const fs::path& b) { change_database(b, "ANALYZE; CREATE TABLE notes (text TEXT)"); },
       schema_mismatch(newest) + ": table notes"},
      // The schema is compared with the one of the version the database records.
      {"the newest migration unrecorded",
       [&](const fs::path& b) {
         // Removes the record but keeps what the migration created: at 17 the database claims 16
         // while its objects are those of 17. The expected text stops after the colon, because the
         // object named there depends on the newest migration.
         change_database(b, "DELETE FROM schema_migration WHERE version = " + std::to_string(newest));
       },
       schema_mismatch(newest - 1) + ": "},
      {"a count that differs", edit_manifest([](BackupManifest& m) { m.record_counts["attachment"] = 3; }),
       "backup error: database content does not match the manifest"},
      {"a count of a table the copy lacks", edit_manifest([](BackupManifest& m) { m.record_counts["employee"] = 0; }),
       "backup error: database content does not match the manifest"},
      {"a logo not in the backup", [&](const fs::path& b) {
         // The identifiers come from the workspace row. Settings are not among the manifest's
         // record counts, so the added row leaves those matching and verification gets as far as
         // looking for the logo.
         change_database(b, "INSERT INTO organization_setting (organization_id, key, value, version, updated_at, "
                            "updated_by) SELECT organization_id, 'documents.settings', '{\"logo\":{\"sha256\":\"" +
                                logo + "\"}}', 1, created_at, local_actor_id FROM workspace");
       },
       "backup error: photo " + logo + " is missing from the backup"},
      {"a photo not listed", [&](const fs::path& b) {
         auto m = manifest_of(b);
         // Drops just the list entry. The file stays in the attachments folder and the database
         // still refers to it, so being present on disk is not enough: a referenced photo must be
         // listed.
         std::erase_if(m.files, [&](const BackupFile& f) { return f.sha256 == photo; });
         rewrite(b, m);
       },
       "backup error: photo " + photo + " is missing from the backup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The name has no .partial ending, because a folder with that ending is refused before its
    // content is looked at.
    const fs::path backup = copy_of_good("korvanta-backup-20260131-081500-042");
    c.tamper(backup);
    auto verified = verify_backup(backup);
    // Fatal, since the next line reads the error and there is none if the damage was accepted.
    // This ends the whole table, while a wrong message lets the remaining cases run.
    ASSERT_FALSE(verified);
    // Compared as a prefix because some messages go on with details the table leaves out, such as
    // the position after "at line".
    EXPECT_TRUE(verified.error().message().starts_with(c.error)) << verified.error().message();
  }
}

// ANALYZE and PRAGMA optimize make SQLite's own statistics tables; no migration does.
TEST_F(VerifyBackup, ADatabaseSqliteAnalysedVerifies) {
  const fs::path backup = copy_of_good("korvanta-backup-20260131-081500-042");
  change_database(backup, "ANALYZE; PRAGMA optimize");
  {
    // Makes sure ANALYZE really left a statistics table in the copy. Otherwise the test could pass
    // without having put anything unusual before the verification.
    auto db = Database::open(backup / "korvanta.db", SQLITE_OPEN_READONLY);
    ASSERT_TRUE(db);
    auto statistics = db->prepare("SELECT count(*) FROM sqlite_schema WHERE name = 'sqlite_stat1'");
    // A failed prepare, a failed step and a missing row all end here, before the column is read.
    ASSERT_TRUE(statistics && statistics->step().value_or(false));
    ASSERT_EQ(statistics->column_int64(0), 1);
  }
  auto verified = verify_backup(backup);
  EXPECT_TRUE(verified) << verified.error().message();
}

TEST_F(VerifyBackup, AnUnfinishedFolderIsRefusedUnreadAndOnlyTheExactExtensionCounts) {
  const fs::path partial = copy_of_good("korvanta-backup-20260131-081500-042.partial");
  // With the manifest gone, reading the folder would give the missing-manifest error. Getting the
  // incomplete-backup message instead shows that the folder's name is judged first.
  fs::remove(partial / "manifest.json");
  auto verified = verify_backup(partial);
  ASSERT_FALSE(verified);
  EXPECT_EQ(verified.error().message(), "backup error: incomplete backup (interrupted while writing)");
  // The ending is compared with its letter case, so .Partial is an ordinary folder name and the
  // intact copy inside passes.
  EXPECT_TRUE(verify_backup(copy_of_good("korvanta-backup-20260131-081500-042.Partial")));
}

TEST_F(VerifyBackup, UnlistedFilesAndUnknownMembersDoNotMatter) {
  const fs::path backup = copy_of_good("korvanta-backup-20260131-081500-042");
  // Named by its true digest, so it looks like a proper attachment and differs from one only in
  // not being listed.
  put_file(backup / "attachments" / sha256_hex("stray"), "stray");
  put_file(backup / "notes.txt", "kept by the user");
  std::string text = file_text(backup / "manifest.json");
  // Position 1 is just after the opening brace. The inserted member ends with a comma and the
  // existing first member follows it, so the text stays valid JSON.
  text.insert(1, "\n  \"written_by\": \"a later version\",");
  put_file(backup / "manifest.json", text);
  auto verified = verify_backup(backup);
  EXPECT_TRUE(verified) << verified.error().message();
}

TEST_F(VerifyBackup, AnEmptyFileListReachesTheDatabaseCheck) {
  const fs::path backup = copy_of_good("korvanta-backup-20260131-081500-042");
  // Without the database entry (refused first), and without the database itself.
  auto m = manifest_of(backup);
  // Removes the database entry along with the attachments, so the rule that the list must begin
  // with the database answers, even though the files are still in the folder.
  m.files.clear();
  rewrite(backup, m);
  auto verified = verify_backup(backup);
  ASSERT_FALSE(verified);
  EXPECT_EQ(verified.error().message(), "backup error: invalid manifest: files must begin with the korvanta.db database entry");
  // Called directly because verify_backup above stopped at the file list. The path does not exist,
  // and the check must report that and not create an empty database there.
  auto missing = check_backup_database(backup / "no-such.db");
  ASSERT_FALSE(missing);
  // A backup without its database is damaged, as one whose database fails its check.
  EXPECT_EQ(missing.error().message(), "database integrity check failed: unable to open database file");
}

// Opening a SQLite database can leave journal, -wal or -shm files beside it. The three calls below
// each read the database, and the listing must be the same afterwards.
TEST_F(VerifyBackup, VerifyingWritesNothingBesideTheFiles) {
  // The listing holds paths, not contents, so this catches files that were added or removed, not
  // changed bytes.
  const auto before = folder_listing(good);
  ASSERT_TRUE(verify_backup(good));
  ASSERT_TRUE(check_backup_database(good / "korvanta.db"));
  ASSERT_TRUE(referenced_file_hashes(good / "korvanta.db"));
  EXPECT_EQ(folder_listing(good), before);
}

}  // namespace
}  // namespace korvanta::store
