// The stored photo of a job: one row of `attachment`. The bytes are not here: the record names them
// in the file store by their SHA-256, with their size and media type.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/enum_table.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "store/files/file_store.hpp"
#include "store/images/media_type.hpp"
#include "store/records/field_table.hpp"
#include "store/records/panel.hpp"

namespace korvanta::store {

// The only kind there is; the table allows nothing else.
enum class AttachmentKind : std::uint8_t { photo };

inline constexpr auto kAttachmentKindKeys = key_table<AttachmentKind>("photo");

template <>
struct EnumKeys<AttachmentKind> {
  static constexpr const auto& keys = kAttachmentKindKeys;
};

// What the user says about a photo; the only part that changes after registration (with the
// archive state).
struct AttachmentDetails {
  std::optional<Panel> panel;
  // Once validated: trimmed, not empty, at most 500 characters.
  std::optional<std::string> caption;
  friend bool operator==(const AttachmentDetails&, const AttachmentDetails&) = default;
};

struct Attachment {
  Identifier id;
  Identifier organization_id;
  Identifier job_id;
  AttachmentKind kind = AttachmentKind::photo;
  // The cleaned file name: never empty, at most 200 characters, no control characters.
  std::string original_name;
  StoredFile file;
  AttachmentDetails data;
  RecordMeta meta;
  friend bool operator==(const Attachment&, const Attachment&) = default;
};

template <>
struct RecordFields<Attachment> {
  static constexpr std::string_view table = "attachment";
  static constexpr std::string_view name = "Attachment";
  static constexpr auto data = &Attachment::data;
  static constexpr std::string_view data_name = "AttachmentDetails";
  static constexpr std::tuple fields{
      key_field<&Attachment::id>("id"),
      key_field<&Attachment::organization_id>("organization_id"),
      fixed_field<&Attachment::job_id>("job_id"),
      fixed_field<&Attachment::kind>("kind"),
      fixed_field<&Attachment::original_name>("original_name"),
      fixed_field<&Attachment::file, &StoredFile::sha256>("sha256"),
      fixed_field<&Attachment::file, &StoredFile::size_bytes>("size_bytes"),
      fixed_field<&Attachment::file, &StoredFile::media_type>("media_type"),
      data_field<&AttachmentDetails::panel>("panel"),
      data_field<&AttachmentDetails::caption>("caption"),
  };
  // The table keeps the file's columns in another order than the record text.
  static constexpr std::string_view columns =
      "id, organization_id, job_id, kind, original_name, media_type, size_bytes, sha256, panel, caption, version, "
      "created_at, updated_at, created_by, updated_by, archived_at";
};

}  // namespace korvanta::store
