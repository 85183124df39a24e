/*
 * Turns a record's version metadata into JSON and back. Two writers set the keys on a JSON value
 * through one template, and a third appends the same keys as text. Reading runs through a record
 * shape whose callback parses the metadata from the entries it is handed. The key names are
 * spelled out separately in the writers and the parser, so a change to one has to be made in all.
 */
#include "base/record_meta.hpp"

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

}  // namespace

RecordMeta new_record_meta(Timestamp at, const Identifier& actor) {
  // Filled by position, so the values must follow the member order of RecordMeta; creation and
  // last update start out equal.
  return RecordMeta{1, at, at, actor, actor, std::nullopt};
}

void write_record_meta(const RecordMeta& meta, OrderedJson& object) { write_meta(meta, object); }
void write_record_meta(const RecordMeta& meta, Json& object) { write_meta(meta, object); }

void append_record_meta(std::string& out, const RecordMeta& meta) {
  // The leading comma needs a member already in the text: {"id":7 grows to {"id":7,"version":1 and
  // so on, and the closing brace is left to the caller.
  out += ",\"version\":";
  append_json(out, meta.version);
  out += ",\"created_at\":";
  append_json(out, meta.created_at);
  out += ",\"updated_at\":";
  append_json(out, meta.updated_at);
  out += ",\"created_by\":";
  append_json(out, meta.created_by);
  out += ",\"updated_by\":";
  append_json(out, meta.updated_by);
  out += ",\"archived_at\":";
  append_json(out, meta.archived_at);
}

JsonResult<RecordMeta> parse_record_meta_flat(const JsonEntries& rest) {
  RecordMeta meta;
  JsonEntries entries = rest;
  auto read = read_flat_fields(entries, {json_field("version", meta.version), json_field("created_at", meta.created_at),
                                         json_field("updated_at", meta.updated_at), json_field("created_by", meta.created_by),
                                         json_field("updated_by", meta.updated_by), json_field("archived_at", meta.archived_at)});
  if (!read) return std::unexpected(std::move(read).error());
  return meta;
}

JsonResult<void> read_record_with_meta(JsonReader& in, std::string_view name, std::span<const JsonField> fields,
                                       RecordMeta& meta) {
  JsonRecord shape{name, [&meta](JsonEntries& rest) -> JsonResult<void> {
                     auto read = parse_record_meta_flat(rest);
                     if (!read) return std::unexpected(std::move(read).error());
                     // Assigned only after a successful parse, so metadata that fails to parse
                     // leaves the caller's value as it was.
                     meta = std::move(*read);
                     return {};
                   }};
  return in.read_record(shape, fields);
}

}  // namespace korvanta
