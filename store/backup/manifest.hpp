// The manifest of a backup folder (manifest.json): what the folder holds, each file with its size
// and SHA-256, and who and what the database was. The folder holds exactly:
//
//   korvanta.db               the database, standing alone (journal mode DELETE, no -wal or -shm)
//   attachments/<sha256>      one file per stored file the database refers to, flat; the folder
//                             exists only when a file was copied
//   manifest.json             this manifest, laid out with two blanks per level, no final line break
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

inline constexpr std::uint32_t backup_format_version = 1;
inline constexpr std::string_view backup_name_prefix = "korvanta-backup-";
inline constexpr std::string_view backup_manifest_name = "manifest.json";
inline constexpr std::string_view backup_database_name = "korvanta.db";
inline constexpr std::string_view backup_attachments_folder = "attachments/";
inline constexpr std::string_view database_role = "database";
inline constexpr std::string_view attachment_role = "attachment";

struct BackupFile {
  // Relative to the backup folder, with a forward slash.
  std::string name;
  std::string role;
  std::uint64_t size = 0;
  std::string sha256;
  friend bool operator==(const BackupFile&, const BackupFile&) = default;
};

// Table name to row count, in byte order of the names.
using RecordCounts = std::map<std::string, std::int64_t>;

struct BackupManifest {
  std::uint32_t format_version = backup_format_version;
  std::string app_version;
  Timestamp created_at;
  // All three none for a database without a workspace; written as null.
  std::optional<Identifier> workspace_id;
  std::optional<Identifier> organization_id;
  std::optional<std::string> organization_name;
  std::int64_t schema_version = 0;
  // The database first, then the stored files in ascending order of their SHA-256.
  std::vector<BackupFile> files;
  RecordCounts record_counts;
  friend bool operator==(const BackupManifest&, const BackupManifest&) = default;
};

// The bytes of manifest.json.
std::string manifest_to_pretty_json(const BackupManifest& manifest);

// Reads manifest.json: unknown members are ignored, the workspace members may be null or absent.
// A refusal is the backup error "invalid manifest: " with the reader's message and its place.
Result<BackupManifest> parse_manifest(std::string_view text);

// The manifest's members in their written order (manifest_json.hpp writes them by hand).
template <>
struct JsonShape<BackupFile> {
  static constexpr std::string_view name = "BackupFile";
  static void members(auto& shape) {
    shape.member("name", shape_type<std::string>)
        .member("role", shape_type<std::string>)
        .member("size", shape_type<std::uint64_t>)
        .member("sha256", shape_type<std::string>);
  }
};

template <>
struct JsonShape<BackupManifest> {
  static constexpr std::string_view name = "BackupManifest";
  static void members(auto& shape) {
    shape.member("format_version", shape_type<std::uint32_t>)
        .member("app_version", shape_type<std::string>)
        .member("created_at", shape_type<Timestamp>)
        .member("workspace_id", shape_type<std::optional<Identifier>>)
        .member("organization_id", shape_type<std::optional<Identifier>>)
        .member("organization_name", shape_type<std::optional<std::string>>)
        .member("schema_version", shape_type<std::int64_t>)
        .member("files", shape_type<std::vector<BackupFile>>)
        .member("record_counts", shape_type<RecordCounts>);
  }
};

}  // namespace korvanta::store
