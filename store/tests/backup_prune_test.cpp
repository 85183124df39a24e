// The list of finished backups in a folder, and the backups taken before an update with their
// retention.
#include <gtest/gtest.h>

#include <algorithm>

#include "store/backup/backup_dirs.hpp"
#include "store/backup/update_backup.hpp"
#include "store/backup/write_backup.hpp"
#include "store/tests/backup_fixture.hpp"

namespace korvanta::store {
namespace {

namespace fs = std::filesystem;
using testing::BackupFixture;
using testing::FolderFixture;
using testing::put_file;

// Checks which names in a folder count as finished backups, and what backup_and_prune adds, keeps
// and removes. Earlier backups are imitated by stamped folders with a stub manifest, so the names
// alone decide their age, while the new backup is really written from the fixture's store. Lists
// of several names are sorted before they are compared, so no test depends on the order
// list_backup_dirs returns.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::ranges::sort(names);
  return names;
}

class ListBackupDirs : public FolderFixture {};

TEST_F(ListBackupDirs, ListedAreTheFinishedBackupsFilesAndFoldersAlike) {
  EXPECT_TRUE(list_backup_dirs(folder).empty());
  fs::create_directory(folder / "korvanta-backup-20260101-080000-000");
  // The .partial ending marks a backup still unfinished, so the prefix and a full stamp are not
  // enough to be listed.
  fs::create_directory(folder / "korvanta-backup-20260102-080000-000.partial");
  put_file(folder / "notes.txt", "");
  // A plain file counts as well, and what follows the prefix need not be a stamp.
  put_file(folder / "korvanta-backup-x", "");
  put_file(folder / "korvanta-backup-\xff", "");  // not valid UTF-8
  EXPECT_EQ(sorted(list_backup_dirs(folder)),
            (std::vector<std::string>{"korvanta-backup-20260101-080000-000", "korvanta-backup-x"}));
  // A missing folder gives an empty list, the same answer as an empty one.
  EXPECT_TRUE(list_backup_dirs(folder / "missing").empty());
}

class BackupAndPrune : public BackupFixture {
 protected:
  fs::path area;
  void SetUp() override {
    BackupFixture::SetUp();
    // Only the path is set; the folder is not created, so the first-update test can see
    // backup_and_prune make it.
    area = folder / "backups" / "vor-update";
  }

  // Creates `area` as well when it is missing. The manifest is an empty object: enough to be
  // counted by the retention, not a backup that could be restored.
  void earlier(std::string_view stamp) {
    fs::create_directories(area / ("korvanta-backup-" + std::string(stamp)));
    put_file(area / ("korvanta-backup-" + std::string(stamp)) / "manifest.json", "{}");
  }
};

TEST_F(BackupAndPrune, AFirstUpdateCreatesTheFolderWithOneBackup) {
  auto made = backup_and_prune(*store, area);
  ASSERT_TRUE(made) << made.error().message();
  EXPECT_EQ(made->parent_path(), area);
  EXPECT_EQ(list_backup_dirs(area), std::vector<std::string>{made->filename().string()});
}

// An unfinished folder that its writer still holds is left alone; one nobody writes any more is
// what a backup that never finished left, and goes.
TEST_F(BackupAndPrune, TheThreeNewestRemainAndOnlyAFolderBeingWrittenIsLeftUnfinished) {
  // Five earlier backups and the new one make six; the three newest are the new one and those of
  // January 4 and 5, so January 1 to 3 go.
  for (auto stamp : {"20250101-000000-000", "20250102-000000-000", "20250103-000000-000", "20250104-000000-000",
                     "20250105-000000-000"}) {
    earlier(stamp);
  }
  const fs::path writing = area / "korvanta-backup-20250101-000000-001.partial";
  const fs::path abandoned = area / "korvanta-backup-20250101-000000-002.partial";
  fs::create_directory(writing);
  fs::create_directory(abandoned);
  // The lock is the only difference between the two .partial folders. It is kept in a variable so
  // that it is still held while backup_and_prune runs.
  const auto writer = lock_working_folder(writing);
  ASSERT_TRUE(writer) << writer.error().message();
  auto made = backup_and_prune(*store, area);
  ASSERT_TRUE(made) << made.error().message();
  EXPECT_EQ(sorted(list_backup_dirs(area)),
            (std::vector<std::string>{"korvanta-backup-20250104-000000-000", "korvanta-backup-20250105-000000-000",
                                      made->filename().string()}));
  EXPECT_TRUE(fs::exists(writing));
  EXPECT_FALSE(fs::exists(abandoned));
}

TEST_F(BackupAndPrune, TheNewBackupIsKeptWhenAClockSetBackSortsItFirst) {
  // These stamps lie far ahead of the clock, so the new backup has the lowest name of the four.
  // Retention by name alone would delete it; instead 29990101 goes and the new one takes one of
  // the three places.
  for (auto stamp : {"29990101-000000-000", "29990102-000000-000", "29990103-000000-000"}) earlier(stamp);
  auto made = backup_and_prune(*store, area);
  ASSERT_TRUE(made) << made.error().message();
  EXPECT_EQ(sorted(list_backup_dirs(area)),
            (std::vector<std::string>{made->filename().string(), "korvanta-backup-29990102-000000-000",
                                      "korvanta-backup-29990103-000000-000"}));
}

TEST_F(BackupAndPrune, AFailedBackupDeletesNothing) {
  for (auto stamp : {"20250101-000000-000", "20250102-000000-000", "20250103-000000-000"}) earlier(stamp);
  add_photo("photo");
  // The attachment row now names a file the store has no folder for, which makes the backup fail.
  // The photo has to be added before this line, as add_photo needs the folder.
  store->files_root.reset();
  auto made = backup_and_prune(*store, area);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message(), "backup error: attachments are not available for this database");
  EXPECT_EQ(list_backup_dirs(area).size(), 3u);
}

TEST_F(BackupAndPrune, AFolderThatCannotBeMadeIsABackupError) {
  // A file stands where the parent of `area` should be, so creating the folder fails with the
  // system's own text, also for a process running as root, which missing permissions would not
  // stop.
  put_file(folder / "backups", "a file");
  auto made = backup_and_prune(*store, area);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message(), "backup error: create backup directory: Not a directory");
}

}  // namespace
}  // namespace korvanta::store
