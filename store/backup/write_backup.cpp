#include "store/backup/write_backup.hpp"

#include <sqlite3.h>

#include <optional>

#include "base/app_version.hpp"
#include "base/file_sync.hpp"
#include "base/utf8.hpp"
#include "store/backup/backup_dirs.hpp"
#include "store/backup/backup_database.hpp"
#include "store/backup/backup_files.hpp"
#include "store/files/file_io.hpp"
#include "store/files/file_store.hpp"
#include "store/sqlite.hpp"
#include "store/workspace.hpp"

namespace korvanta::store {

namespace fs = std::filesystem;

namespace {

// The working folder: locked while it is written (backup_dirs.hpp), and removed with everything
// in it unless the backup was finished.
class WorkingFolder {
 public:
  explicit WorkingFolder(fs::path path) : path_(std::move(path)) {}
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  ~WorkingFolder() {
    if (made_ && !finished_) {
      std::error_code ignored;
      fs::remove_all(path_, ignored);
    }
  }

  // Makes the folder and any missing parents, each flushed into its parent, and locks it.
  Result<void> create() {
    if (const auto failure = create_synced_folders(path_)) {
      // The folder did not exist before: made, but not flushed into its parent, it goes again.
      made_ = is_present(path_);
      return std::unexpected(backup_step_error("create backup directory", failure->error));
    }
    made_ = true;
    auto locked = lock_working_folder(path_);
    if (locked) {
      lock_.emplace(std::move(*locked));
    } else if (locked.error() == std::errc::operation_would_block ||
               locked.error() == std::errc::no_such_file_or_directory) {
      // Another backup's clean-up took the new folder for an abandoned one.
      return std::unexpected(backup_step_error("create backup directory", locked.error()));
    }
    // Elsewhere the file system keeps no locks: the folder is written unlocked.
    return {};
  }

  const fs::path& path() const { return path_; }

  // The folder's entries and those of its sub-folder reach the disk before its final name does,
  // and the name before the answer: a power cut never leaves the final name on a folder without
  // its manifest, nor a backup answered as made that is not there. A failure once it is renamed
  // removes the folder under its final name.
  Result<void> finish(const fs::path& final_path) {
    const fs::path attachments = path_ / backup_attachments_folder.substr(0, backup_attachments_folder.size() - 1);
    std::error_code ec;
    if (is_present(attachments)) ec = sync_to_disk(attachments);
    if (!ec) ec = sync_to_disk(path_);
    if (!ec) fs::rename(path_, final_path, ec);
    if (ec) return std::unexpected(backup_step_error("finalize backup", ec));
    path_ = final_path;
    if (const std::error_code synced = sync_parent_folder(final_path)) {
      return std::unexpected(backup_step_error("finalize backup", synced));
    }
    finished_ = true;
    return {};
  }

 private:
  fs::path path_;
  std::optional<UniqueFd> lock_;
  bool made_ = false;
  bool finished_ = false;
};

Result<void> copy_database(Store& store, const fs::path& copy) {
  auto vacuum = TRY(store.connection.prepare("VACUUM INTO ?1"));
  TRY(vacuum.bind(1, copy.native()));
  TRY(vacuum.run());
  // The copy inherits the live database's WAL mode; in rollback mode it stands alone.
  Database db = TRY(Database::open(copy, SQLITE_OPEN_READWRITE));
  auto journal = TRY(db.prepare("PRAGMA journal_mode = DELETE"));
  TRY(journal.step());
  return {};
}

Result<BackupFile> copy_stored_file(const Store& store, const fs::path& working, const ReferencedFile& file) {
  if (!store.files_root) return std::unexpected(backup_text_error("attachments are not available for this database"));
  const std::string& sha256 = file.sha256;
  auto bytes = read_stored_file(*store.files_root, sha256, file.max_bytes);
  if (!bytes) {
    return std::unexpected(CoreError::backup("photo " + sha256 + " cannot be backed up: " + bytes.error().message()));
  }
  const std::string name = std::string(backup_attachments_folder) + sha256;
  TRY(write_stored_file(working / name, *bytes));
  return BackupFile{name, std::string(attachment_role), bytes->size(), sha256};
}

// Writes and flushes manifest.json, then flushes the database copy; the manifest's descriptor is
// closed last, as the copy's flush is part of finishing it.
Result<void> write_manifest_and_sync(const fs::path& working, const BackupManifest& manifest) {
  const UniqueFd file =
      TRY(write_synced_file(working / backup_manifest_name, manifest_to_pretty_json(manifest), "write manifest",
                            "sync manifest"));
  return sync_file(working / backup_database_name, "sync database");
}

}  // namespace

std::string backup_stamp(Timestamp at) {
  // "2026-01-31T08:15:00.042Z" -> "20260131-081500-042"
  const std::string t = fmt_timestamp(at);
  return t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2) + "-" + t.substr(11, 2) + t.substr(14, 2) + t.substr(17, 2) +
         "-" + t.substr(20, 3);
}

bool is_backup_stamp(std::string_view text) {
  if (text.size() != 19 || text[8] != '-' || text[15] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 8 && i != 15 && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

std::string backup_folder_name(Timestamp created_at) { return std::string(backup_name_prefix) + backup_stamp(created_at); }

Result<WrittenBackup> write_backup(Store& store, const fs::path& parent, Timestamp created_at) {
  const fs::path final_path = parent / backup_folder_name(created_at);
  fs::path working_path = final_path;
  working_path += ".partial";
  if (is_present(final_path) || is_present(working_path)) {
    return std::unexpected(backup_text_error("backup directory already exists"));
  }
  WorkingFolder working(working_path);
  TRY(working.create());
  remove_abandoned_working_folders(parent, working_path);

  const fs::path copy = working.path() / backup_database_name;
  if (check_utf8(copy.native())) return std::unexpected(backup_text_error("path is not valid UTF-8"));
  TRY(copy_database(store, copy));
  const DatabaseContent content = TRY(check_backup_database(copy));
  const FileDigest digest = TRY(hash_file(copy));

  BackupManifest manifest;
  manifest.app_version = std::string(app_version);
  manifest.created_at = created_at;
  manifest.schema_version = content.schema_version;
  manifest.record_counts = content.record_counts;
  manifest.files.push_back({std::string(backup_database_name), std::string(database_role), digest.size, digest.sha256});
  for (const ReferencedFile& file : TRY(referenced_files(copy))) {
    manifest.files.push_back(TRY(copy_stored_file(store, working.path(), file)));
  }
  if (auto workspace = TRY(load_workspace(store))) {
    manifest.workspace_id = workspace->id;
    manifest.organization_id = workspace->organization_id;
    manifest.organization_name = workspace->organization_name;
  }
  TRY(write_manifest_and_sync(working.path(), manifest));

  TRY(working.finish(final_path));
  return WrittenBackup{final_path, std::move(manifest)};
}

}  // namespace korvanta::store
