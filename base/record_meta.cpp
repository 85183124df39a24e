#include "base/record_meta.hpp"

#include <array>

namespace korvanta {

namespace {

template <class BasicJson>
void write_meta(const RecordMeta& meta, BasicJson& object) {
  object["version"] = meta.version;
  object["created_at"] = meta.created_at;
  object["updated_at"] = meta.updated_at;
  object["created_by"] = meta.created_by;
  object["updated_by"] = meta.updated_by;
  object["archived_at"] = meta.archived_at;
}

template <class T>
JsonResult<void> take(const Json& value, T& target) {
  auto read = from_json_value<T>(value);
  if (!read) return std::unexpected(std::move(read).error());
  target = std::move(*read);
  return {};
}

}  // namespace

RecordMeta new_record_meta(Timestamp at, const Identifier& actor) {
  return RecordMeta{1, at, at, actor, actor, std::nullopt};
}

void write_record_meta(const RecordMeta& meta, OrderedJson& object) { write_meta(meta, object); }
void write_record_meta(const RecordMeta& meta, Json& object) { write_meta(meta, object); }

JsonResult<RecordMeta> parse_record_meta_flat(const JsonEntries& rest) {
  static constexpr std::array<std::string_view, 6> names{"version",    "created_at", "updated_at",
                                                         "created_by", "updated_by", "archived_at"};
  RecordMeta meta;
  std::array<bool, 6> seen{};
  for (const auto& [key, value] : rest) {
    std::size_t index = 0;
    while (index < names.size() && names[index] != key) ++index;
    if (index == names.size()) continue;
    if (seen[index]) return std::unexpected(json_error::duplicate_field(names[index]));
    seen[index] = true;
    JsonResult<void> read;
    switch (index) {
      case 0: read = take(value, meta.version); break;
      case 1: read = take(value, meta.created_at); break;
      case 2: read = take(value, meta.updated_at); break;
      case 3: read = take(value, meta.created_by); break;
      case 4: read = take(value, meta.updated_by); break;
      default: read = take(value, meta.archived_at); break;
    }
    if (!read) return std::unexpected(std::move(read).error());
  }
  for (std::size_t i = 0; i < 5; ++i) {
    if (!seen[i]) return std::unexpected(json_error::missing_field(names[i]));
  }
  return meta;
}

JsonResult<void> read_record_with_meta(JsonReader& in, std::string_view name, std::span<const JsonField> fields,
                                       RecordMeta& meta) {
  JsonRecord shape{name, [&meta](JsonEntries& rest) -> JsonResult<void> {
                     auto read = parse_record_meta_flat(rest);
                     if (!read) return std::unexpected(std::move(read).error());
                     meta = std::move(*read);
                     return {};
                   }};
  return in.read_record(shape, fields);
}

}  // namespace korvanta
