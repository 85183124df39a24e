/*
 * Checks a backup from the outside in: the folder's name, the manifest's text and entries, the
 * bytes of the listed files, then the database's own content. The names are vetted before one is
 * joined to the folder's path, and the database is opened only after its bytes matched the
 * manifest.
 */
#include "store/backup/verify_backup.hpp"

#include <set>

#include "store/backup/backup_database.hpp"
#include "store/backup/backup_files.hpp"
#include "store/files/file_store.hpp"

namespace korvanta::store {

namespace fs = std::filesystem;

namespace {

// The name is tied to the role: the database has one fixed name, an attachment the attachments
// folder followed by its own sha256. Another role is refused.
bool is_allowed_entry(const BackupFile& file) {
  if (file.role == database_role) return file.name == backup_database_name;
  if (file.role == attachment_role) {
    return is_stored_file_name(file.sha256) && file.name == std::string(backup_attachments_folder) + file.sha256;
  }
  return false;
}

// Without these a manifest could leave the database unhashed (no database entry, or one that is
// not first), and a changed database would then be restored unnoticed.
Result<void> check_entry_list(const std::vector<BackupFile>& files) {
  if (files.empty() || files.front().role != database_role) {
    return std::unexpected(backup_text_error("invalid manifest: files must begin with the korvanta.db database entry"));
  }
  // A second database entry is caught here too, since is_allowed_entry has already held that role
  // to a single name.
  std::set<std::string_view> names;
  for (const auto& file : files) {
    if (!names.insert(file.name).second) {
      return std::unexpected(CoreError::backup("invalid manifest: " + file.name + " is listed twice"));
    }
  }
  return {};
}

}  // namespace

Result<BackupManifest> verify_backup(const fs::path& folder) {
  // A path ending in a slash has an empty filename: for "x/b.partial/" the name comes from the
  // parent path, giving "b.partial", so the extension test still sees it.
  const fs::path name = folder.filename().empty() ? folder.parent_path().filename() : folder.filename();
  if (name.extension() == ".partial") {
    return std::unexpected(backup_text_error("incomplete backup (interrupted while writing)"));
  }
  const std::string text = TRY(read_whole_file(folder / backup_manifest_name, "read manifest", max_backup_text_bytes));
  BackupManifest manifest = TRY(parse_manifest(text));
  if (manifest.format_version != backup_format_version) {
    return std::unexpected(CoreError::backup("unsupported backup format " + std::to_string(manifest.format_version)));
  }
  for (const auto& file : manifest.files) {
    if (!is_allowed_entry(file)) return std::unexpected(CoreError::backup("unexpected file in backup: " + file.name));
  }
  TRY(check_entry_list(manifest.files));
  for (const auto& file : manifest.files) {
    const FileDigest digest = TRY(hash_file(folder / file.name));
    if (digest.size != file.size || digest.sha256 != file.sha256) {
      return std::unexpected(CoreError::backup(file.name + " does not match its checksum"));
    }
  }
  const DatabaseContent content = TRY(check_backup_database(folder / backup_database_name));
  if (content.schema_version != manifest.schema_version || content.record_counts != manifest.record_counts) {
    return std::unexpected(backup_text_error("database content does not match the manifest"));
  }
  // These attachments were hashed above, so being listed here also means being present and
  // matching. The views point into manifest.files, which must stay unchanged while the set is
  // used.
  std::set<std::string_view> listed;
  for (const auto& file : manifest.files) {
    if (file.role == attachment_role) listed.insert(file.sha256);
  }
  const std::vector<std::string> referenced = TRY(referenced_file_hashes(folder / backup_database_name));
  for (const auto& sha256 : referenced) {
    if (!listed.contains(sha256)) return std::unexpected(CoreError::backup("photo " + sha256 + " is missing from the backup"));
  }
  return manifest;
}

}  // namespace korvanta::store
