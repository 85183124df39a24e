/*
 * Converts a backup manifest to JSON and back. Writing builds an ordered value member by member
 * and then lays it out as text. Reading runs through nested callbacks that fill one manifest, and
 * the first failure passes up through every level until parse_manifest turns it into a backup
 * error. The two directions list the member names separately, so a change to one has to be made in
 * the other and in the shapes of the header.
 */
#include "store/backup/manifest.hpp"
#include "store/backup/manifest_json.hpp"

#include "base/identifier_json.hpp"
#include "base/timestamp_json.hpp"

namespace korvanta::store {

namespace {

// The role is kept as the text found, so code that picks files by role compares it with
// database_role or attachment_role itself.
JsonResult<BackupFile> read_backup_file(JsonReader& in) {
  BackupFile file;
  auto read = in.read_record({.name = "BackupFile"}, {json_field("name", file.name), json_field("role", file.role),
                                                      json_field("size", file.size), json_field("sha256", file.sha256)});
  if (!read) return std::unexpected(std::move(read).error());
  return file;
}

JsonResult<RecordCounts> read_record_counts(JsonReader& in) {
  RecordCounts counts;
  auto read = in.read_map("a map", [&counts](std::string_view table, JsonReader& value) -> JsonResult<void> {
    auto count = value.read_integer<std::int64_t>();
    if (!count) return std::unexpected(std::move(count).error());
    // Should the reader hand over one table name twice, the later count wins: 3 and then 5 leaves
    // 5. The name is copied because the map owns its keys and `table` is only a view.
    counts.insert_or_assign(std::string(table), *count);
    return {};
  });
  if (!read) return std::unexpected(std::move(read).error());
  return counts;
}

JsonResult<BackupManifest> read_manifest(JsonReader& in) {
  BackupManifest m;
  // Plain members are bound by reference and filled in `m` directly, while the list and the map
  // need readers of their own. Both are marked required, so a manifest lacking one is not mistaken
  // for an empty backup.
  auto read = in.read_record(
      {.name = "BackupManifest"},
      {json_field("format_version", m.format_version), json_field("app_version", m.app_version),
       json_field("created_at", m.created_at), json_field("workspace_id", m.workspace_id),
       json_field("organization_id", m.organization_id), json_field("organization_name", m.organization_name),
       json_field("schema_version", m.schema_version),
       json_field_with("files", JsonPresence::required,
                       [&m](JsonReader& files) -> JsonResult<void> {
                         return files.read_seq("a sequence", [&m](JsonReader& element) -> JsonResult<void> {
                           auto file = read_backup_file(element);
                           if (!file) return std::unexpected(std::move(file).error());
                           // Entries keep the order of the text; nothing here sorts them or moves
                           // the database to the front.
                           m.files.push_back(std::move(*file));
                           return {};
                         });
                       }),
       json_field_with("record_counts", JsonPresence::required, [&m](JsonReader& counts) -> JsonResult<void> {
         auto read_counts = read_record_counts(counts);
         if (!read_counts) return std::unexpected(std::move(read_counts).error());
         m.record_counts = std::move(*read_counts);
         return {};
       })});
  if (!read) return std::unexpected(std::move(read).error());
  return m;
}

}  // namespace

OrderedJson manifest_value(const BackupManifest& manifest) {
  // Both branches are spelled as OrderedJson because the conditional needs one common type for the
  // text and the null.
  auto id_text = [](const std::optional<Identifier>& id) -> OrderedJson {
    return id ? OrderedJson(uuid_string(*id)) : OrderedJson(nullptr);
  };
  OrderedJson files = OrderedJson::array();
  for (const auto& file : manifest.files) {
    OrderedJson entry = OrderedJson::object();
    entry["name"] = file.name;
    entry["role"] = file.role;
    entry["size"] = file.size;
    entry["sha256"] = file.sha256;
    files.push_back(std::move(entry));
  }
  OrderedJson counts = OrderedJson::object();
  // The map walks its keys in byte order and the ordered object keeps it, so a table "Users" is
  // written before "accounts". With no tables the member is still written, as an empty object,
  // which the reader requires.
  for (const auto& [table, count] : manifest.record_counts) counts[table] = count;

  OrderedJson value = OrderedJson::object();
  // The order of these assignments is the order of the members in the text, so moving a line
  // changes the bytes of the manifest.
  value["format_version"] = manifest.format_version;
  value["app_version"] = manifest.app_version;
  value["created_at"] = fmt_timestamp(manifest.created_at);
  value["workspace_id"] = id_text(manifest.workspace_id);
  value["organization_id"] = id_text(manifest.organization_id);
  value["organization_name"] = manifest.organization_name;
  value["schema_version"] = manifest.schema_version;
  value["files"] = std::move(files);
  value["record_counts"] = std::move(counts);
  return value;
}

std::string manifest_to_pretty_json(const BackupManifest& manifest) { return to_pretty_text(manifest_value(manifest)); }

// The format version is read like any other number and not compared with backup_format_version
// here.
Result<BackupManifest> parse_manifest(std::string_view text) {
  auto manifest = from_json_text<BackupManifest>(text, read_manifest);
  if (!manifest) return std::unexpected(CoreError::backup("invalid manifest: " + manifest.error().text()));
  return std::move(*manifest);
}

}  // namespace korvanta::store
