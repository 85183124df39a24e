/*
 * Writes and reads a record's version metadata as JSON, with keys and members drawn from
 * with_meta_members. Each form passes it a lambda that expands the member pack, so a member added
 * to that list reaches the values, the text and the parser together. Reading a whole record hands
 * the parser over as a callback of the record's shape.
 */
#include "base/record_meta_json.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "base/identifier_json.hpp"
#include "base/timestamp_json.hpp"

namespace korvanta {

namespace {

template <class BasicJson>
void write_meta(const RecordMeta& meta, BasicJson& object) {
  with_meta_members(meta, [&object](const auto&... member) {
    ((object[std::string(member.key)] = member.value), ...);
  });
}

}  // namespace

void write_record_meta(const RecordMeta& meta, OrderedJson& object) { write_meta(meta, object); }
void write_record_meta(const RecordMeta& meta, Json& object) { write_meta(meta, object); }

void append_record_meta(std::string& out, const RecordMeta& meta) {
  // The comma fold runs left to right, which keeps the text in list order.
  with_meta_members(meta, [&out](const auto&... member) {
    ((out += ",\"", out += member.key, out += "\":", append_json(out, member.value)), ...);
  });
}

JsonResult<RecordMeta> parse_record_meta_flat(const JsonEntries& rest) {
  RecordMeta meta;
  JsonEntries entries = rest;
  auto read = with_meta_members(meta, [&entries](const auto&... member) {
    // The value is a reference into the local meta, so it stays writable through the const member
    // and the fields fill meta directly.
    return read_flat_fields(entries, {json_field(member.key, member.value)...});
  });
  if (!read) return std::unexpected(std::move(read).error());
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
