#include "store/backup/write_backup.hpp"

#include "base/app_version.hpp"
#include "base/file_sync.hpp"
#include "base/utf8.hpp"
#include "store/backup/backup_database.hpp"
#include "store/backup/backup_files.hpp"
#include "store/files/file_io.hpp"
#include "store/files/file_store.hpp"
#include "store/sqlite.hpp"
#include "store/workspace.hpp"

namespace korvanta::store {

namespace fs = std::filesystem;

namespace {

// The working folder, removed with everything in it unless the backup was finished.
class WorkingFolder {
 public:
  explicit WorkingFolder(fs::path path) : path_(std::move(path)) {}
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  ~WorkingFolder() {
    if (!finished_) {
      std::error_code ignored;
      fs::remove_all(path_, ignored);
    }
  }
  const fs::path& path() const { return path_; }
  void finished() { finished_ = true; }

 private:
  fs::path path_;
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

std::string backup_folder_name(Timestamp created_at) { return std::string(backup_name_prefix) + backup_stamp(created_at); }

Result<WrittenBackup> write_backup(Store& store, const fs::path& parent, Timestamp created_at) {
  const fs::path final_path = parent / backup_folder_name(created_at);
  fs::path working_path = final_path;
  working_path += ".partial";
  if (is_present(final_path) || is_present(working_path)) {
    return std::unexpected(backup_text_error("backup directory already exists"));
  }
  std::error_code ec;
  fs::create_directories(working_path, ec);
  if (ec) return std::unexpected(backup_step_error("create backup directory", ec));
  WorkingFolder working(working_path);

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

  fs::rename(working.path(), final_path, ec);
  if (ec) return std::unexpected(backup_step_error("finalize backup", ec));
  working.finished();
  // The backup is complete under its final name; a parent that cannot be flushed only loses the
  // rename's durability, which no answer could repair.
  (void)sync_parent_folder(final_path);
  return WrittenBackup{final_path, std::move(manifest)};
}

}  // namespace korvanta::store
